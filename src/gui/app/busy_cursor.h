#pragma once
#include "engine/recognition/ui_hooks.h"

namespace zor {

// The hourglass for the lifetime of the guard; nested guards stack.
class TBusyCursor {
 public:
  TBusyCursor();
  ~TBusyCursor();
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// The same, for the engine's BusyCursor guard.
class TBusyIndicator : public IBusyIndicator {
 public:
  void Begin() override;
  void End() override;
};

// Disables the tool palette and the main window while it lives (long
// operations); both are enabled again also when the operation throws.
class TWindowsDisabled {
 public:
  TWindowsDisabled();
  ~TWindowsDisabled();
  TWindowsDisabled(const TWindowsDisabled&) = delete;
  TWindowsDisabled& operator=(const TWindowsDisabled&) = delete;
};

}  // namespace zor
