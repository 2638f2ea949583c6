#pragma once
#include <array>
#include <cstdint>

#include "engine/core/geometry.h"
#include "engine/core/mono_bitmap.h"
#include "engine/database/pattern_record.h"

namespace zor {

// Shrinks box (Right/Bottom inclusive afterwards) to the black pixels; moves
// the four edges in the order left, top, bottom, right.
void FindInkBox(const MonoBitmap& bitmap, TRect& box);
// Widens the shorter side by (difference div 2) on each side.
void SquareBox(TRect& box);
// The 64 cell counts of box (inclusive edges); sample points outside the
// bitmap count as white.
TFeatureCounts CountCells(const MonoBitmap& bitmap, const TRect& box);

// The pipeline used for marked characters and generated patterns: the box
// starts as (0, 0, width, height), FindInkBox, SquareBox, and CountCells when
// the box is not empty.
struct InkFeatures {
  TRect box;
  bool hasCounts = false;
  TFeatureCounts counts{};
};
InkFeatures ComputeInkFeatures(const MonoBitmap& bitmap);

}  // namespace zor
