/*
 * Runs an erasure as a press that opens the undo step, moves that each erase one segment, and a
 * release that finishes the task.
 */
#include "gui/scan/tasks/rubber_task.h"

#include <QRect>

#include "engine/scan/eraser.h"
#include "engine/scan/undo.h"
#include "gui/scan/pel_pic.h"
#include "gui/scan/rub_frm.h"
#include "gui/scan/tasks/task_host.h"

namespace zor {

void TRubberTask::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  TTaskHost* scan = host();
  if (button == Qt::RightButton) {
    // Finishes the task once the dialog closes, accepted or not; erasing_ stays false, so mouse
    // moves change nothing.
    FinishAtExit finishAtExit(this);
    TRubFrm dialog(scan->DialogParent());
    dialog.SetEraserWidth(ReadRubberWidth());
    if (dialog.exec() == QDialog::Accepted) WriteRubberWidth(dialog.EraserWidth());
    return;
  }
  scan->ClearSelection();
  scan->BeginUndoable(ukErasure);
  // Read once per press, so the width stays the same for the whole stroke.
  width_ = ReadRubberWidth();
  last_ = QPoint(x, y);
  erasing_ = true;
}

void TRubberTask::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
  if (!erasing_) return;
  TTaskHost* scan = host();
  const TRect r = EraseAlong(scan->image()->EditBitmap(), TPoint{last_.x(), last_.y()},
                             TPoint{x, y}, width_, shift.testFlag(Qt::ControlModifier));
  // The end of this segment starts the next: a press at (2, 2) with moves to (8, 2) and (8, 9)
  // erases (2, 2)-(8, 2), then (8, 2)-(8, 9).
  last_ = QPoint(x, y);
  scan->SetModified(true);
  if (r.Right > r.Left && r.Bottom > r.Top)
    scan->image()->BitmapChangedIn(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
}

void TRubberTask::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) { Finish(); }

}  // namespace zor
