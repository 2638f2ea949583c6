/*
 * Converts the 64 cells of a character between memory and a 256-byte record. Cell i takes the four
 * bytes from 4 * i, either as two 16-bit counts, black first, or as one 32-bit float. Bytes are
 * placed by shifting, so the host's byte order plays no part. Counts can be turned into ink
 * fractions, but not back.
 */
#include "engine/database/pattern_record.h"

#include <bit>

namespace zor {

// Black 3 and white 1 give 0.75. Black and white of 20000 each add up to 40000, which wraps to
// -25536 and gives about -0.78, so results are not confined to 0..1.
float CellValue(std::int16_t black, std::int16_t white) {
  // The sum is kept in 16 bits as stored; damaged records may wrap.
  const auto sum = static_cast<std::int16_t>(static_cast<std::uint16_t>(black) +
                                             static_cast<std::uint16_t>(white));
  if (sum == 0) return -1.0f;
  return static_cast<float>(black) / static_cast<float>(sum);
}

TFeatureVector CountsToFeatures(const TFeatureCounts& counts) {
  TFeatureVector v;
  for (std::size_t i = 0; i < counts.size(); ++i) v[i] = CellValue(counts[i].Black, counts[i].White);
  return v;
}

namespace {
void put16(std::uint8_t* p, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  p[0] = std::uint8_t(u & 0xFF);
  p[1] = std::uint8_t(u >> 8);
}
// Passing through the unsigned type and then the signed one restores negative counts: bytes FF FF
// give -1.
std::int16_t get16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(std::uint16_t(p[0] | (p[1] << 8)));
}
void put32(std::uint8_t* p, std::uint32_t u) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(u >> (8 * i));
}
std::uint32_t get32(const std::uint8_t* p) {
  // Each byte is widened to unsigned before its shift; a top byte of 0x80 or more would not fit a
  // signed int.
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
}  // namespace

PatternRecord EncodeCounts(const TFeatureCounts& counts) {
  PatternRecord rec{};
  for (std::size_t i = 0; i < counts.size(); ++i) {
    put16(rec.data() + 4 * i, counts[i].Black);
    put16(rec.data() + 4 * i + 2, counts[i].White);
  }
  return rec;
}

// Reads 256 bytes from record without a length to check, so the caller must provide a whole
// record.
TFeatureCounts DecodeCounts(const std::uint8_t* record) {
  TFeatureCounts counts;
  for (std::size_t i = 0; i < counts.size(); ++i)
    counts[i] = {get16(record + 4 * i), get16(record + 4 * i + 2)};
  return counts;
}

// Stores the float's bits unchanged, so DecodeFeatures returns exactly the same value: -1.0 is
// 0xBF800000, stored as 00 00 80 BF.
PatternRecord EncodeFeatures(const TFeatureVector& features) {
  PatternRecord rec{};
  for (std::size_t i = 0; i < features.size(); ++i)
    put32(rec.data() + 4 * i, std::bit_cast<std::uint32_t>(features[i]));
  return rec;
}

TFeatureVector DecodeFeatures(const std::uint8_t* record) {
  TFeatureVector v;
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::bit_cast<float>(get32(record + 4 * i));
  return v;
}

}  // namespace zor
