#pragma once
#include <Qt>

#include "engine/scan/selection.h"

namespace zor {

class TTaskHost;

// A tool's work on the picture: created by the scan window on a press,
// given the mouse until its operation is over. Coordinates are picture
// pixels; shift is the set of modifier keys held.
class TMouseTask {
 public:
  virtual ~TMouseTask() = default;
  virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  virtual void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
  virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  // The operation is over: the window ends the task after the event that
  // finished it, also when that event failed.
  bool Finished() const { return finished_; }

 protected:
  void Finish() { finished_ = true; }

 private:
  bool finished_ = false;
};

// A task of a scan window, owned by the window while it lives (the window
// keeps the palette disabled meanwhile, so the current tool cannot change
// under it).
class TScanFormTask : public TMouseTask {
 public:
  explicit TScanFormTask(TTaskHost* host) : host_(host) {}
  TScanFormTask(const TScanFormTask&) = delete;
  TScanFormTask& operator=(const TScanFormTask&) = delete;

 protected:
  TTaskHost* host() const { return host_; }

  // Finishes the task when the scope ends, also when the operation throws.
  class FinishAtExit {
   public:
    explicit FinishAtExit(TScanFormTask* t) : t_(t) {}
    ~FinishAtExit() { t_->Finish(); }
    FinishAtExit(const FinishAtExit&) = delete;
    FinishAtExit& operator=(const FinishAtExit&) = delete;

   private:
    TScanFormTask* t_;
  };

 private:
  TTaskHost* host_;
};

// The combine mode of the modifiers: Ctrl subtracts (also with Shift),
// Shift adds, neither replaces.
TSelectCombine CombineOfShift(Qt::KeyboardModifiers shift);

}  // namespace zor
