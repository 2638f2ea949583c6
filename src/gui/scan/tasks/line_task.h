#pragma once
#include <QPoint>

#include "gui/scan/tasks/mouse_task.h"

class QTimer;

namespace zor {

// A task with a rubber band from StartPoint to CurrentPoint that follows the
// mouse, and automatic scrolling while the mouse is beyond the visible part
// of the picture (the band hidden meanwhile).
class TLineTask : public TScanFormTask {
 public:
  static constexpr int kScrollInterval = 150;  // milliseconds

  explicit TLineTask(TTaskHost* host);
  ~TLineTask() override;

  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  void MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  // Draws the band; drawing it twice takes it away again.
  virtual void DrawShape();

  QPoint StartPoint() const { return startPoint_; }
  QPoint CurrentPoint() const { return currentPoint_; }
  // Added to the scroll positions on every tick; (0, 0) when not scrolling.
  QPoint ScrollStep() const { return scrollStep_; }
  bool Scrolling() const { return scrollStep_ != QPoint(); }
  bool ScrollTimerActive() const;
  // One tick of the scroll timer.
  void ScrollTimerTick();

 protected:
  void StopScrolling();
  void UpdateScrolling(int x, int y);

  QPoint startPoint_;
  QPoint currentPoint_;
  QPoint scrollStep_;
  QTimer* scrollTimer_ = nullptr;  // created on first need
};

}  // namespace zor
