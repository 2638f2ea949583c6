/*
 * Tracks a rectangle band and, on release, puts its corners in order, clips them to the picture
 * and combines the result into the selection.
 */
#include "gui/scan/tasks/rect_task.h"

#include <algorithm>

#include "engine/scan/region.h"
#include "gui/scan/pel_pic.h"
#include "gui/scan/tasks/task_host.h"

namespace zor {

void TRectTask::DrawShape() { host()->image()->DrawBandRect(startPoint_, currentPoint_); }

void TRectTask::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  FinishAtExit finishAtExit(this);
  TLineTask::MouseUp(button, shift, x, y);
  currentPoint_ = QPoint(x, y);
  // The drag may run in either direction and leave the picture: from x = 120 to x = -5 in a
  // picture 100 wide, left is 0 and right is 100.
  const int left = std::max(std::min(startPoint_.x(), x), 0);
  const int top = std::max(std::min(startPoint_.y(), y), 0);
  const int right = std::min(std::max(startPoint_.x(), x), host()->picture().width());
  const int bottom = std::min(std::max(startPoint_.y(), y), host()->picture().height());
  const TRegion region = TRegion::FromRect(left, top, right, bottom);
  host()->CombineSelection(&region, CombineOfShift(shift));
  host()->CutMarkedCharacter();
}

}  // namespace zor
