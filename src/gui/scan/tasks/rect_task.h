#pragma once
#include "gui/scan/tasks/line_task.h"

namespace zor {

// The rectangle tool: a rectangle band from the press point; the release
// combines the rectangle, clipped to the picture, into the selection.
class TRectTask : public TLineTask {
 public:
  using TLineTask::TLineTask;
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  void DrawShape() override;
};

}  // namespace zor
