#include "gui/scan/tasks/filter_task.h"

#include <optional>

#include "engine/scan/filter.h"
#include "engine/scan/undo.h"
#include "gui/app/busy_cursor.h"
#include "gui/scan/pel_pic.h"
#include "gui/scan/tasks/task_host.h"

namespace zor {

void TFilterTask::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  FinishAtExit finishAtExit(this);
  TTaskHost* scan = host();
  scan->ClearSelection();
  scan->BeginUndoable(ukFilter);
  const bool right = button == Qt::RightButton;
  {
    // Keeping pure black copies the whole picture: show the hourglass.
    std::optional<TBusyCursor> hourglass;
    if (right) hourglass.emplace();
    FilterPicture(scan->image()->EditBitmap(), x, y, right);
  }
  // Keeping pure black makes a new bitmap and puts it in, which shows it
  // from the top left; the colour click converts the bitmap in place.
  if (right)
    scan->image()->BitmapReplaced();
  else
    scan->image()->BitmapChanged();
  scan->UpdateMonochromeTools();
  scan->SetModified(true);
}

}  // namespace zor
