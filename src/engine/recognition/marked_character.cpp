#include "engine/recognition/marked_character.h"

namespace zor {

void TMarkedCharacterBuffer::UpdateMarkedCharacter() {
  const InkFeatures f = ComputeInkFeatures(MarkedCharacter);
  MarkedRect = f.box;
  // Without ink the old counts stay; they are meaningless while the box is empty.
  if (f.hasCounts) MarkedCounts = f.counts;
  if (onChanged) onChanged();
}

}  // namespace zor
