#pragma once
#include "gui/scan/tasks/mouse_task.h"

namespace zor {

// The magic wand: one press selects the ink 4-connected to the pixel
// clicked, combined by the modifiers; the task frees itself at once.
class TWandTask : public TScanFormTask {
 public:
  using TScanFormTask::TScanFormTask;
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
};

}  // namespace zor
