#pragma once
#include "gui/scan/tasks/line_task.h"

namespace zor {

// The turn tool: the band is a line from the press point; the release turns
// the picture so that the line becomes horizontal and points to the right
// (Shift held: without the gap pass). The progress window shows the work
// and can abort it, which drops the undo step and keeps the picture. The
// task frees itself on release, also when the turn fails.
class TTurnTask : public TLineTask {
 public:
  using TLineTask::TLineTask;
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
};

}  // namespace zor
