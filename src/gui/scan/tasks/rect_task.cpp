#include "gui/scan/tasks/rect_task.h"

#include <algorithm>

#include "engine/scan/region.h"
#include "gui/scan/pel_pic.h"
#include "gui/scan/scan_form.h"

namespace zor {

void TRectTask::DrawShape() { form()->image()->DrawBandRect(startPoint_, currentPoint_); }

void TRectTask::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  FreeAtExit freeAtExit(this);
  TLineTask::MouseUp(button, shift, x, y);
  currentPoint_ = QPoint(x, y);
  const int left = std::max(std::min(startPoint_.x(), x), 0);
  const int top = std::max(std::min(startPoint_.y(), y), 0);
  const int right = std::min(std::max(startPoint_.x(), x), form()->picture().width());
  const int bottom = std::min(std::max(startPoint_.y(), y), form()->picture().height());
  const TRegion region = TRegion::FromRect(left, top, right, bottom);
  form()->CombineSelection(&region, CombineOfShift(shift));
  form()->CutMarkedCharacter();
}

}  // namespace zor
