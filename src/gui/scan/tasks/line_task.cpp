#include "gui/scan/tasks/line_task.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "gui/scan/pel_pic.h"
#include "gui/scan/tasks/task_host.h"

namespace zor {

TLineTask::TLineTask(TTaskHost* host) : TScanFormTask(host) {}

TLineTask::~TLineTask() {
  delete scrollTimer_;
  // A band left on screen by an interrupted task would never go away.
  if (TPelPic* pic = host()->image()) pic->ClearBands();
}

void TLineTask::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
  startPoint_ = currentPoint_ = QPoint(x, y);
}

void TLineTask::MouseMove(Qt::KeyboardModifiers, int x, int y) {
  if (!Scrolling()) DrawShape();  // erase
  UpdateScrolling(x, y);
  if (Scrolling()) return;  // hidden while the picture scrolls
  currentPoint_ = QPoint(x, y);
  DrawShape();
}

void TLineTask::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  if (Scrolling())
    StopScrolling();
  else
    DrawShape();
}

void TLineTask::DrawShape() { host()->image()->DrawBandLine(startPoint_, currentPoint_); }

bool TLineTask::ScrollTimerActive() const { return scrollTimer_ && scrollTimer_->isActive(); }

void TLineTask::StopScrolling() {
  if (scrollTimer_) scrollTimer_->stop();
  scrollStep_ = QPoint();
}

// Compared with the band's end as last drawn, not the previous mouse
// position: the step holds while the mouse stays outside in the same
// direction and ends when a move brings it back inside.
void TLineTask::UpdateScrolling(int x, int y) {
  QScrollArea* box = host()->ScrollBox();
  if (!box) return;
  const QScrollBar* h = box->horizontalScrollBar();
  const QScrollBar* v = box->verticalScrollBar();
  int dx = 0, dy = 0;
  if (x > currentPoint_.x() && x > host()->ViewWidth() + h->value())
    dx = h->singleStep();
  else if (x < currentPoint_.x() && x < h->value())
    dx = -h->singleStep();
  if (y > currentPoint_.y() && y > host()->ViewHeight() + v->value())
    dy = v->singleStep();
  else if (y < currentPoint_.y() && y < v->value())
    dy = -v->singleStep();
  scrollStep_ = QPoint(dx, dy);
  if (dx != 0 || dy != 0) {
    if (!scrollTimer_) {
      scrollTimer_ = new QTimer;
      scrollTimer_->setInterval(kScrollInterval);
      QObject::connect(scrollTimer_, &QTimer::timeout, scrollTimer_, [this] { ScrollTimerTick(); });
    }
    if (!scrollTimer_->isActive()) scrollTimer_->start();
  } else if (scrollTimer_) {
    scrollTimer_->stop();
  }
}

void TLineTask::ScrollTimerTick() {
  QScrollArea* box = host()->ScrollBox();
  if (!box) return;
  // The scroll bars keep their values within range.
  if (scrollStep_.x() != 0)
    box->horizontalScrollBar()->setValue(box->horizontalScrollBar()->value() + scrollStep_.x());
  if (scrollStep_.y() != 0)
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->value() + scrollStep_.y());
}

}  // namespace zor
