/*
 * Gives tasks empty mouse handlers, so a tool overrides just the events it needs, and turns held
 * modifier keys into a combine mode.
 */
#include "gui/scan/tasks/mouse_task.h"

namespace zor {

void TMouseTask::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TMouseTask::MouseMove(Qt::KeyboardModifiers, int, int) {}
void TMouseTask::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

TSelectCombine CombineOfShift(Qt::KeyboardModifiers shift) {
  return CombineFromShift(shift.testFlag(Qt::ShiftModifier), shift.testFlag(Qt::ControlModifier));
}

}  // namespace zor
