#include "gui/scan/tasks/turn_task.h"

#include "engine/scan/turn.h"
#include "engine/scan/undo.h"
#include "gui/app/app_hooks.h"
#include "gui/app/busy_cursor.h"
#include "gui/app/zor_app.h"
#include "gui/scan/pel_pic.h"
#include "gui/scan/tasks/task_host.h"

namespace zor {

namespace {

// Marks the picture changed when the scope ends, also on failure.
class MarkModified {
 public:
  MarkModified(TTaskHost* scan, bool active) : scan_(scan), active_(active) {}
  ~MarkModified() {
    if (active_) scan_->SetModified(true);
  }
  MarkModified(const MarkModified&) = delete;
  MarkModified& operator=(const MarkModified&) = delete;

 private:
  TTaskHost* scan_;
  bool active_;
};

}  // namespace

void TTurnTask::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  FinishAtExit finishAtExit(this);
  TLineTask::MouseUp(button, shift, x, y);
  TTaskHost* scan = host();
  // The tool is offered for monochrome pictures only.
  if (!scan->picture().isMonochrome()) return;
  TBusyCursor hourglass;
  scan->ClearSelection();
  scan->BeginUndoable(ukTurn);

  const QPoint start = StartPoint();
  // A click or a drag straight to the right changes nothing and leaves the
  // picture unmodified; any other drag marks it, also when it is aborted.
  MarkModified modified(scan, TurnAngle(start.x(), start.y(), x, y).has_value());
  const TurnOutcome outcome =
      TurnPicture(scan->image()->EditBitmap().mono(), start.x(), start.y(), x, y,
                  shift.testFlag(Qt::ShiftModifier), AppHooks().progress,
                  AppLongOperationWindows());
  switch (outcome) {
    case TurnOutcome::Aborted:
      scan->BeginUndoable(ukNone);  // the step is dropped, the picture kept
      break;
    case TurnOutcome::Turned:
      scan->image()->BitmapReplaced();
      scan->RefreshView();
      break;
    case TurnOutcome::NoChange:
      break;
  }
}

}  // namespace zor
