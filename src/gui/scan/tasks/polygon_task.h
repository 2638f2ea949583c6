#pragma once
#include <vector>

#include "engine/core/geometry.h"
#include "gui/scan/tasks/line_task.h"

namespace zor {

// The polygon tool: one task from the first click to the click that closes
// the polygon, a second click on the last vertex's pixel (a double click).
// Between clicks the band runs from the last vertex to the mouse.
class TPolygonTask : public TLineTask {
 public:
  explicit TPolygonTask(TTaskHost* host);

  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;

  const std::vector<TPoint>& Points() const { return points_; }
  bool FirstClick() const { return firstClick_; }

 private:
  std::vector<TPoint> points_;
  TPoint firstPoint_;
  bool firstClick_ = true;
  bool closed_ = false;
};

}  // namespace zor
