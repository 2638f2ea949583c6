#pragma once
#include <cstdint>

#include <QPoint>

#include "gui/scan/tasks/mouse_task.h"

namespace zor {

// The eraser. The right button opens the width dialog (and erases nothing,
// leaving the undo step alone); any other button begins an undoable erasure
// that follows the drag until the button is released, which frees the task.
//
// Each move erases along the straight path from the previous mouse position
// (the press point for the first move), so a fast drag leaves no ink
// standing between two mouse positions. Ctrl erases single pixels.
class TRubberTask : public TScanFormTask {
 public:
  using TScanFormTask::TScanFormTask;
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  void MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;

  // The width read from the settings at the press.
  std::int16_t Width() const { return width_; }

 private:
  std::int16_t width_ = 0;
  QPoint last_;
  bool erasing_ = false;
};

}  // namespace zor
