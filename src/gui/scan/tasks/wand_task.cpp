#include "gui/scan/tasks/wand_task.h"

#include "gui/scan/scan_form.h"

namespace zor {

void TWandTask::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers shift, int x, int y) {
  FreeAtExit freeAtExit(this);
  const TSelectCombine combine = CombineOfShift(shift);
  // Without a modifier a click on paper empties the selection.
  if (combine == scReplace) form()->ClearSelection();
  const std::optional<TRegion> region = form()->WandRegion(x, y);
  form()->CombineSelection(region ? &*region : nullptr, combine);
  form()->CutMarkedCharacter();
}

}  // namespace zor
