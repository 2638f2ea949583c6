#pragma once
#include "engine/recognition/ui_hooks.h"

namespace zor {

// The recognition's view of the windows: each bridge forwards to the window
// that App() holds at the time of the call, and does nothing while there is
// none.
class TProgressBridge : public IProgress {
 public:
  void Reset() override;
  void SetMessage(const std::string& text) override;
  void SetMinimum(std::int32_t value) override;
  void SetMaximum(std::int32_t value) override;
  void SetPosition(std::int32_t value) override;
  void Step() override;
  void SetBarColour(Rgb colour) override;
  void SetBackgroundColour(Rgb colour) override;
  void Show() override;
  void Hide() override;
  bool Aborted() const override;
};

class TPaletteBridge : public IPalette {
 public:
  void SetResultEnabled(bool enabled) override;
  void RepaintCharCells() override;
  void SelectConclusionEntry(int index) override;
  void SetEnabled(bool enabled) override;
};

class TMainWindowBridge : public IMainWindow {
 public:
  void SetEnabled(bool enabled) override;
};

class TTipsBridge : public ITips {
 public:
  void ShowTip(int tip) override;
};

class TScanWindowsBridge : public IScanWindows {
 public:
  bool HasScanWindow() const override;
  void ClearSelection() override;
  void ShowCharacterBitmap(const MonoBitmap& bitmap) override;
  void NewScanWindow() override;
};

class TClipboardBridge : public IClipboard {
 public:
  bool HasBitmap() const override;
  std::optional<Picture> Bitmap() const override;
  void Clear() override;
};

// The bridges above, one instance each for the program's life.
TPatternFinderHooks AppHooks();

}  // namespace zor
