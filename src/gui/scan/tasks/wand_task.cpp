#include "gui/scan/tasks/wand_task.h"

#include "gui/scan/tasks/task_host.h"

namespace zor {

void TWandTask::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers shift, int x, int y) {
  FinishAtExit finishAtExit(this);
  const TSelectCombine combine = CombineOfShift(shift);
  // Without a modifier a click on paper empties the selection.
  if (combine == scReplace) host()->ClearSelection();
  const std::optional<TRegion> region = host()->WandRegion(x, y);
  host()->CombineSelection(region ? &*region : nullptr, combine);
  host()->CutMarkedCharacter();
}

}  // namespace zor
