#pragma once
#include <cstdint>
#include <string>

#include "engine/core/colour.h"

namespace zor {

// The progress window of long operations (search, turn, generation), as the
// engine sees it. A null pointer means no window: nothing is shown.
class IProgress {
 public:
  virtual ~IProgress() = default;
  virtual void Reset() = 0;  // bar blue, abort flag cleared, bar empty
  virtual void SetMessage(const std::string& text) = 0;
  virtual void SetMinimum(std::int32_t value) = 0;
  virtual void SetMaximum(std::int32_t value) = 0;
  virtual void SetPosition(std::int32_t value) = 0;
  virtual void Step() = 0;
  virtual void SetBarColour(Rgb colour) = 0;
  virtual void SetBackgroundColour(Rgb colour) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool Aborted() const = 0;
};

// Told when a long operation that must not be disturbed starts and ends;
// the windows decide what to disable meanwhile. Ended is told on every way
// out, failures included.
class ILongOperationObserver {
 public:
  virtual ~ILongOperationObserver() = default;
  virtual void LongOperationStarted() = 0;
  virtual void LongOperationEnded() = 0;
};

// The hourglass, shown for the lifetime of a BusyCursor guard.
class IBusyIndicator {
 public:
  virtual ~IBusyIndicator() = default;
  virtual void Begin() = 0;
  virtual void End() = 0;
};

class BusyCursor {
 public:
  explicit BusyCursor(IBusyIndicator* b) : b_(b) { if (b_) b_->Begin(); }
  ~BusyCursor() { if (b_) b_->End(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
 private:
  IBusyIndicator* b_;
};

}  // namespace zor
