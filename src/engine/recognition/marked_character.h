#pragma once
#include <functional>

#include "engine/core/geometry.h"
#include "engine/core/mono_bitmap.h"
#include "engine/core/picture.h"
#include "engine/recognition/features.h"
#include "engine/scan/selection.h"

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

// Turns the selection into the current character. Without a region: no
// current character and a 1 x 1 white MarkedCharacter, nothing else.
// Otherwise MarkedCharacter := CutRegion of the selection's region, then
// UpdateMarkedCharacter (which tells the buffer's listener); a region that
// covers no pixels leaves no current character.
void CutMarkedCharacter(const Picture& picture, const TSelectionRegion& selection,
                        TMarkedCharacterBuffer& buffer);

}  // namespace zor
