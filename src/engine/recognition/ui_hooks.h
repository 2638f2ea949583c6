#pragma once
#include <optional>

#include "engine/core/mono_bitmap.h"
#include "engine/core/picture.h"
#include "engine/core/progress.h"

namespace zor {

// The tips the recognition asks to be shown.
enum class TTip : int {
  HowToContinue = 0,
  CharacterTooSmall = 1,
  NothingSelected = 2,
};

// What a recognition tells its observer. Each call is a notification of
// what changed; the observer decides what its windows show, enable or open.
// The defaults ignore the event.
class IRecognitionEvents {
 public:
  virtual ~IRecognitionEvents() = default;
  // Whether a stored character exists that Result could search.
  virtual void ResultAvailable(bool /*available*/) {}
  // Slot states changed as a whole (emptied, searched): cells need redrawing.
  virtual void SlotsChanged() {}
  // Entry k of the conclusion is the one to show; -1: none.
  virtual void ConclusionEntrySelected(int /*k*/) {}
  // A run began: nothing may change the slots until RunFinished.
  virtual void RunStarted() {}
  // The run's searches are over (its progress window is about to go).
  virtual void SearchesDone() {}
  // The run ended, also after an abort or an error.
  virtual void RunFinished() {}
  virtual void Tip(TTip /*tip*/) {}
  // The current character was stored in a slot: the selection it came from
  // is used up.
  virtual void SelectionConsumed() {}
  // No page was open when a clipboard character was named: a new, empty
  // page has been started (slots emptied) for it.
  virtual void PageOpened() {}
  // A clipboard character was stored; the page shows it.
  virtual void ClipboardCharacterStored(const MonoBitmap& /*bitmap*/) {}
};

class IClipboard {
 public:
  virtual ~IClipboard() = default;
  virtual bool HasBitmap() const = 0;
  virtual std::optional<Picture> Bitmap() const = 0;
  virtual void Clear() = 0;
};

// What a recognition reaches outside itself; any pointer may be null.
struct TPatternFinderHooks {
  IProgress* progress = nullptr;
  IRecognitionEvents* events = nullptr;
  IClipboard* clipboard = nullptr;
  IBusyIndicator* busy = nullptr;
};

}  // namespace zor
