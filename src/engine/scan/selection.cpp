#include "engine/scan/selection.h"

#include <utility>

namespace zor {

void TSelectionRegion::SetRegion(const TRegion* region, TSelectCombine combine) {
  // Copy first: the region passed may be our own.
  std::optional<TRegion> copy;
  if (region) copy = *region;

  if (!region_) {
    region_ = std::move(copy);
  } else if (combine == scAdd || combine == scSubtract) {
    if (copy) region_ = combine == scAdd ? region_->united(*copy) : region_->subtracted(*copy);
  } else {
    region_ = std::move(copy);
  }
  bounds_ = region_ ? region_->bounds() : TRect{};
}

}  // namespace zor
