#pragma once
#include <cstdint>
#include <optional>

#include "engine/core/geometry.h"
#include "engine/scan/region.h"

namespace zor {

// How a new region enters the selection. Values other than these three are
// possible (the type is a byte) and act as replace.
enum TSelectCombine : std::uint8_t {
  scReplace = 0,
  scAdd = 1,
  scSubtract = 2,
};

// The combine mode of the modifier keys held with a selecting tool: Ctrl
// subtracts (also with Shift), Shift adds, neither replaces.
constexpr TSelectCombine CombineFromShift(bool shift, bool ctrl) {
  return ctrl ? scSubtract : (shift ? scAdd : scReplace);
}

// The selection's region state of the picture control: the selected pixels
// (or none) and their bounding box.
//
// "No region" and "a region covering no pixels" are different states: the
// latter (for instance a region subtracted from itself) still has a region,
// so a later add or subtract combines with it instead of taking the new
// region whole. Both have the bounds (0, 0, 0, 0).
class TSelectionRegion {
 public:
  // Combines a copy of region (none for nullptr) into the selection; the
  // caller keeps its region. With no region yet the copy (or none) becomes
  // the region whatever combine says. Otherwise scAdd and scSubtract unite
  // with or remove the copy, leaving the selection as it was without one;
  // any other combine replaces the region by the copy or none. The bounds
  // follow the new region.
  void SetRegion(const TRegion* region, TSelectCombine combine);

  bool HasRegion() const { return region_.has_value(); }
  // The selected pixels, or nullptr when there is no region.
  const TRegion* Region() const { return region_ ? &*region_ : nullptr; }

  int Left() const { return bounds_.Left; }
  int Top() const { return bounds_.Top; }
  int Width() const { return bounds_.Right - bounds_.Left; }
  int Height() const { return bounds_.Bottom - bounds_.Top; }
  // Left, top, right and bottom exclusive.
  TRect Bounds() const { return bounds_; }

 private:
  std::optional<TRegion> region_;
  TRect bounds_;
};

}  // namespace zor
