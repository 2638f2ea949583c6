#pragma once
#include <array>
#include <cstdint>

namespace zor {

// The 64 cells of a character and the two forms a pattern file stores them
// in: the counts of black and white sample points, or the ink fractions.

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

// black / (black + white) in single precision, the sum taken in 16 bits;
// -1.0 when the sum is 0.
float CellValue(std::int16_t black, std::int16_t white);
TFeatureVector CountsToFeatures(const TFeatureCounts& counts);

// The two stored forms, little-endian on disk whatever the host.
PatternRecord EncodeCounts(const TFeatureCounts& counts);
TFeatureCounts DecodeCounts(const std::uint8_t* record);
PatternRecord EncodeFeatures(const TFeatureVector& features);
TFeatureVector DecodeFeatures(const std::uint8_t* record);

}  // namespace zor
