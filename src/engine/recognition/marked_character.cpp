#include "engine/recognition/marked_character.h"

#include "engine/scan/cut_region.h"

namespace zor {

void TMarkedCharacterBuffer::UpdateMarkedCharacter() {
  const InkFeatures f = ComputeInkFeatures(MarkedCharacter);
  MarkedRect = f.box;
  // Without ink the old counts stay; they are meaningless while the box is empty.
  if (f.hasCounts) MarkedCounts = f.counts;
  if (onChanged) onChanged();
}

void CutMarkedCharacter(const Picture& picture, const TSelectionRegion& selection,
                        TMarkedCharacterBuffer& buffer) {
  const TRegion* region = selection.Region();
  if (!region) {
    buffer.ClearMarkedRect();
    buffer.MarkedCharacter.resize(1, 1);
    return;
  }
  buffer.MarkedCharacter = CutRegion(picture, *region);
  buffer.UpdateMarkedCharacter();
}

}  // namespace zor
