#pragma once
#include <Qt>

#include "engine/scan/selection.h"

namespace zor {

class TScanForm;

// A tool's work on the picture: created by the scan window on a press,
// given the mouse until its operation is over. Coordinates are picture
// pixels; shift is the set of modifier keys held.
class TMouseTask {
 public:
  virtual ~TMouseTask() = default;
  virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  virtual void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
  virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
};

// A task of a scan window. While it lives the tool palette is disabled, so
// the current tool cannot change under it; its destruction enables the
// palette again and clears the window's Task.
//
// Ownership: the window's Task owns the task. A task whose operation is
// over frees itself (Free), which ends its own dispatch: after Free nothing
// of the task may be touched.
class TScanFormTask : public TMouseTask {
 public:
  explicit TScanFormTask(TScanForm* form);
  ~TScanFormTask() override;
  TScanFormTask(const TScanFormTask&) = delete;
  TScanFormTask& operator=(const TScanFormTask&) = delete;

 protected:
  TScanForm* form() const { return form_; }
  void Free() { delete this; }

  // Frees the task when the scope ends, also when the operation throws.
  class FreeAtExit {
   public:
    explicit FreeAtExit(TScanFormTask* t) : t_(t) {}
    ~FreeAtExit() { t_->Free(); }
    FreeAtExit(const FreeAtExit&) = delete;
    FreeAtExit& operator=(const FreeAtExit&) = delete;

   private:
    TScanFormTask* t_;
  };

 private:
  TScanForm* form_;
};

// The combine mode of the modifiers: Ctrl subtracts (also with Shift),
// Shift adds, neither replaces.
TSelectCombine CombineOfShift(Qt::KeyboardModifiers shift);

}  // namespace zor
