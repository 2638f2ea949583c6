#pragma once
#include <functional>

#include "engine/core/geometry.h"
#include "engine/core/mono_bitmap.h"
#include "engine/recognition/features.h"

namespace zor {

// The current character: the shape marked last, its square ink box and its
// cell counts. Filled by the scan window (or the clipboard path of the
// character slots), taken over by the slots when the user names it.
class TMarkedCharacterBuffer {
 public:
  MonoBitmap MarkedCharacter;  // black ink on white, as large as the selection's box
  TRect MarkedRect;            // right/bottom inclusive; empty = no current character
  TFeatureCounts MarkedCounts{};  // valid while MarkedRect is not empty

  // Told after every UpdateMarkedCharacter (the character window repaints).
  std::function<void()> onChanged;

  // MarkedRect := (0, 0, w, h); FindInkBox; SquareBox; CountCells when not empty.
  void UpdateMarkedCharacter();
  void ClearMarkedRect() { MarkedRect = TRect{}; }
  bool HasMarkedCharacter() const { return !MarkedRect.isEmptyBox(); }
};

}  // namespace zor
