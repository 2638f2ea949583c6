#pragma once
#include <array>
#include <cstdint>

#include "engine/core/geometry.h"
#include "engine/core/mono_bitmap.h"

namespace zor {

// Cell (row r, column c) has index r * 8 + c; row 0 is the top of the box.
struct TCellCount {
  std::int16_t Black = 0;
  std::int16_t White = 0;
  friend bool operator==(const TCellCount&, const TCellCount&) = default;
};
using TFeatureCounts = std::array<TCellCount, 64>;
using TFeatureVector = std::array<float, 64>;

constexpr int kPatternRecordSize = 256;
using PatternRecord = std::array<std::uint8_t, kPatternRecordSize>;

// Shrinks box (Right/Bottom inclusive afterwards) to the black pixels; moves
// the four edges in the order left, top, bottom, right.
void FindInkBox(const MonoBitmap& bitmap, TRect& box);
// Widens the shorter side by (difference div 2) on each side.
void SquareBox(TRect& box);
// The 64 cell counts of box (inclusive edges); sample points outside the
// bitmap count as white.
TFeatureCounts CountCells(const MonoBitmap& bitmap, const TRect& box);
// black / (black + white) in single precision, the sum taken in 16 bits;
// -1.0 when the sum is 0.
float CellValue(std::int16_t black, std::int16_t white);
TFeatureVector CountsToFeatures(const TFeatureCounts& counts);

// The two stored forms, little-endian on disk whatever the host.
PatternRecord EncodeCounts(const TFeatureCounts& counts);
TFeatureCounts DecodeCounts(const std::uint8_t* record);
PatternRecord EncodeFeatures(const TFeatureVector& features);
TFeatureVector DecodeFeatures(const std::uint8_t* record);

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
