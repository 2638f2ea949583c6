#include "gui/scan/tasks/mouse_task.h"

#include "gui/app/zor_app.h"
#include "gui/recognition/tool_palette.h"
#include "gui/scan/scan_form.h"

namespace zor {

void TMouseTask::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TMouseTask::MouseMove(Qt::KeyboardModifiers, int, int) {}
void TMouseTask::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

TScanFormTask::TScanFormTask(TScanForm* form) : form_(form) {
  if (App().palette) App().palette->SetEnabled(false);
}

TScanFormTask::~TScanFormTask() {
  if (App().palette) App().palette->SetEnabled(true);
  if (form_ && form_->Task() == this) form_->ClearTask();
}

TSelectCombine CombineOfShift(Qt::KeyboardModifiers shift) {
  return CombineFromShift(shift.testFlag(Qt::ShiftModifier), shift.testFlag(Qt::ControlModifier));
}

}  // namespace zor
