#pragma once
#include "gui/scan/tasks/mouse_task.h"

namespace zor {

// The filter tool: one press turns the picture into black and white, keyed
// on the colour under the mouse, or with the right button keeping only pure
// black. The step is undoable; the task frees itself at once, also when the
// conversion fails.
class TFilterTask : public TScanFormTask {
 public:
  using TScanFormTask::TScanFormTask;
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
};

}  // namespace zor
