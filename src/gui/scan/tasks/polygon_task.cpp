/*
 * Collects one vertex per press and, once a press repeats the last vertex, combines the closed
 * polygon into the selection, so one task object has to receive the whole series of presses.
 */
#include "gui/scan/tasks/polygon_task.h"

#include <optional>

#include "engine/scan/region.h"
#include "gui/scan/pel_pic.h"
#include "gui/scan/tasks/task_host.h"

namespace zor {

TPolygonTask::TPolygonTask(TTaskHost* host) : TLineTask(host) {}

// Empty so that releasing the button between two vertices neither finishes the task nor reaches
// the base handler.
void TPolygonTask::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

void TPolygonTask::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers shift, int x, int y) {
  startPoint_ = currentPoint_ = QPoint(x, y);
  StopScrolling();
  TPoint p{x, y};
  if (firstClick_) {
    firstClick_ = false;
    closed_ = false;
    points_.clear();
    firstPoint_ = p;
    points_.push_back(p);
  } else {
    // Presses at (0, 0), (9, 0), (9, 9), (9, 9) store (0, 0), (9, 0), (9, 9), (0, 0): the repeated
    // point becomes the first vertex.
    if (p == points_.back()) {
      p = points_.front();
      // Drawing the edges once more takes them off the screen.
      for (std::size_t i = 1; i < points_.size(); ++i)
        host()->image()->DrawBandLine(QPoint(points_[i - 1].x, points_[i - 1].y),
                                      QPoint(points_[i].x, points_[i].y));
      closed_ = true;
    }
    points_.push_back(p);
  }
  if (!closed_) return;

  FinishAtExit finishAtExit(this);
  const TRegion region = TRegion::FromPolygon(points_);
  host()->CombineSelection(&region, CombineOfShift(shift));
  host()->CutMarkedCharacter();
}

}  // namespace zor
