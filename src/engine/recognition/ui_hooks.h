#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/colour.h"
#include "engine/core/picture.h"

namespace zor {

// What the recognition tells the windows. The windows implement these; the
// command-line tool and tests implement their own. Every pointer in
// TPatternFinderHooks may be null: nothing is told then.

// The progress window of long operations.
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

// The tool palette (and, through it, the main window's Result command).
class IPalette {
 public:
  virtual ~IPalette() = default;
  virtual void SetResultEnabled(bool enabled) = 0;
  virtual void RepaintCharCells() = 0;
  virtual void SelectConclusionEntry(int index) = 0;
  virtual void SetEnabled(bool enabled) = 0;  // the whole palette window
};

class IMainWindow {
 public:
  virtual ~IMainWindow() = default;
  virtual void SetEnabled(bool enabled) = 0;
};

// Tip numbers: 0 "How to continue ?", 1 character too small, 2 nothing selected.
class ITips {
 public:
  virtual ~ITips() = default;
  virtual void ShowTip(int tip) = 0;
};

// The current scan window, as the character slots see it.
class IScanWindows {
 public:
  virtual ~IScanWindows() = default;
  virtual bool HasScanWindow() const = 0;
  virtual void ClearSelection() = 0;  // recomputes the current character
  virtual void ShowCharacterBitmap(const MonoBitmap& bitmap) = 0;
  virtual void NewScanWindow() = 0;   // File/New; creating one calls ResetSlots
};

class IClipboard {
 public:
  virtual ~IClipboard() = default;
  virtual bool HasBitmap() const = 0;
  virtual std::optional<Picture> Bitmap() const = 0;
  virtual void Clear() = 0;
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

struct TPatternFinderHooks {
  IProgress* progress = nullptr;
  IPalette* palette = nullptr;
  IMainWindow* mainWindow = nullptr;
  ITips* tips = nullptr;
  IScanWindows* scanWindows = nullptr;
  IClipboard* clipboard = nullptr;
  IBusyIndicator* busy = nullptr;
};

}  // namespace zor
