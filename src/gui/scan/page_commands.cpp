// The scan window's whole-page commands of the Edit menu.
#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "engine/core/errors.h"
#include "engine/scan/deskew.h"
#include "engine/scan/threshold.h"
#include "engine/scan/turn.h"
#include "engine/scan/undo.h"
#include "gui/app/app_hooks.h"
#include "platform/ocr/ocr_reader_factory.h"
#include "gui/app/busy_cursor.h"
#include "gui/app/zor_app.h"
#include "gui/recognition/tool_palette.h"
#include "gui/scan/pel_pic.h"
#include "gui/scan/scan_form.h"

namespace zor {

void TScanForm::MakeBlackAndWhite() {
  if (picture().isMonochrome()) return;
  TBusyCursor hourglass;
  ClearSelection();
  BeginUndoable(ukBlackAndWhite);
  // The session keeps the grey page, to measure the characters on it.
  MonoBitmap ink = App().session ? App().session->MakeWindowPageInk(picture().colour())
                                 : MakeInk(picture().colour(), ThresholdChoice{});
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
  // The ink of a grey page is turned as grey and made ink anew, so that
  // the grey page still lies under it; it takes no progress window.
  if (App().session)
    if (std::optional<MonoBitmap> ink = App().session->StraightenWindowPage(picture().mono(), *angle)) {
      image_->EditBitmap() = Picture(std::move(*ink));
      image_->BitmapReplaced();
      RefreshView();
      return;
    }
  const TurnOutcome outcome = TurnPictureBy(image_->EditBitmap().mono(), *angle, true,
                                            AppHooks().progress, AppLongOperationWindows());
  if (outcome == TurnOutcome::Aborted) {
    BeginUndoable(ukNone);  // the step is dropped, the picture kept
    return;
  }
  image_->BitmapReplaced();
  RefreshView();
}

void TScanForm::FindCharacters() {
  if (!picture().isMonochrome() || !App().session) return;
  TBusyCursor hourglass;
  // Readers for this command only: the reader library keeps caches of its
  // own that must not outlive it at the program's end.
  const std::vector<std::unique_ptr<IOcrReader>> owned = MakeOcrReaders(4);
  if (!owned.front()->Available()) throw ZorError(owned.front()->UnavailableMessage());
  std::vector<IOcrReader*> readers;
  for (const auto& r : owned) readers.push_back(r.get());
  std::optional<TRect> area;
  if (const TRegion* selected = image_->SelectionRegion()) area = selected->bounds();
  const int named = App().session->FindCharactersOn(
      picture().mono(), readers, area ? &*area : nullptr, [this](const TRegion& glyph) {
        CombineSelection(&glyph, scReplace);
        CutMarkedCharacter();
      });
  ClearSelection();
  if (App().palette) App().palette->RepaintCharCells();
  if (named == 0) throw ZorError(LoadText(text::kNothingRead));
}

}  // namespace zor
