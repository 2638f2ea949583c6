// The scan window's whole-page commands of the Edit menu.
#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "engine/core/errors.h"
#include "engine/scan/deskew.h"
#include "engine/scan/threshold.h"
#include "engine/scan/turn.h"
#include "engine/scan/undo.h"
#include "gui/app/app_hooks.h"
#include "gui/app/busy_cursor.h"
#include "gui/scan/pel_pic.h"
#include "gui/scan/scan_form.h"

namespace zor {

void TScanForm::MakeBlackAndWhite() {
  if (picture().isMonochrome()) return;
  TBusyCursor hourglass;
  ClearSelection();
  BeginUndoable(ukBlackAndWhite);
  MonoBitmap ink = MakeInk(picture().colour(), ThresholdChoice{});
  image_->EditBitmap() = Picture(std::move(ink));
  image_->BitmapReplaced();
  UpdateMonochromeTools();
  SetModified(true);
  RefreshView();
}

void TScanForm::Straighten() {
  if (!picture().isMonochrome()) return;
  SkewEstimate skew;
  {
    TBusyCursor hourglass;
    skew = FindSkew(picture().mono());
  }
  // Told in the error box, as the menu commands' failures are.
  if (!skew.found) throw ZorError(LoadText(text::kNoLinesToStraighten));
  const std::optional<double> angle =
      StraighteningAngle(skew, picture().width(), picture().height());
  if (!angle) return;  // straight to within its pixels
  TBusyCursor hourglass;
  ClearSelection();
  BeginUndoable(ukStraighten);
  SetModified(true);
  const TurnOutcome outcome = TurnPictureBy(image_->EditBitmap().mono(), *angle, true,
                                            AppHooks().progress, AppLongOperationWindows());
  if (outcome == TurnOutcome::Aborted) {
    BeginUndoable(ukNone);  // the step is dropped, the picture kept
    return;
  }
  image_->BitmapReplaced();
  RefreshView();
}

}  // namespace zor
