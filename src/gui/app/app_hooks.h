#pragma once
#include "engine/identify/identification_session.h"
#include "engine/recognition/ui_hooks.h"

namespace zor {

// The recognition's view of the windows. Each bridge forwards to the window
// that App() holds at the time of the call and does nothing while there is
// none; what a window does about an event is decided here, not in the engine.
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

// The recognition's events as the palette, the main window, the tip window
// and the scan window show them.
class TRecognitionWindows : public ISessionObserver {
 public:
  void ResultAvailable(bool available) override;
  void SlotsChanged() override;
  void ConclusionEntrySelected(int k) override;
  void RunStarted() override;
  void SearchesDone() override;
  void RunFinished() override;
  void Tip(TTip tip) override;
  void SelectionConsumed() override;
  void PageOpened() override;
  void ClipboardCharacterStored(const MonoBitmap& bitmap) override;
};

// A long operation (the turn) keeps the palette and main window disabled.
class TLongOperationWindows : public ILongOperationObserver {
 public:
  void LongOperationStarted() override;
  void LongOperationEnded() override;
};

class TClipboardBridge : public IClipboard {
 public:
  bool HasBitmap() const override;
  std::optional<Picture> Bitmap() const override;
  void Clear() override;
};

// The bridges above, one instance each for the program's life; the events
// reach the windows through AppSessionObserver.
TPatternFinderHooks AppHooks();
ISessionObserver* AppSessionObserver();
ILongOperationObserver* AppLongOperationWindows();

}  // namespace zor
