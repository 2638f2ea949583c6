#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/database/database.h"
#include "engine/core/char_index.h"
#include "engine/database/font_entry.h"
#include "engine/database/pattern_record.h"
#include "engine/database/twin_groups.h"
#include "engine/database/write_lock.h"

namespace zor {

// Two fonts of one style whose 62 x 64 ink fractions differ by at most this
// on the mean are taken for one design. Measured on the default database
// (tools/twin_distances.cpp): clones link at most 0.0121 apart (Liberation
// and Croscore under 0.0011, URW and TeX Gyre 0.004 to 0.0128, STIX Math
// 0.0121 to its nearest), while the nearest different designs are 0.0151
// apart (Inter Light and Inter Display Light; Lato and Lato Medium 0.0153).
inline constexpr double kTwinThreshold = 0.0135;
// Optical sizes of one family are found by name; this bound on the mean
// difference of neighbouring sizes (EB Garamond 08 and 12 measure 0.078 to
// 0.091, LM Roman 5 and 6 0.040 to 0.052) only keeps a number in unrelated
// names from joining different designs (those measure 0.1 and more).
inline constexpr double kOpticalSizeThreshold = 0.1;

// The patterns of a database's fonts for comparing whole designs: each
// font's 62 x 64 ink fractions, rounded to 1/255, read from the 62 pattern
// files once. A font lacking a character (a record missing or with no ink
// counts) is incomplete and takes part in no comparison.
class TTwinPatterns {
 public:
  static TTwinPatterns Read(const TDatabase& db);

  std::int32_t FontCount() const { return static_cast<std::int32_t>(entries_.size()); }
  const TFontEntry& Entry(std::int32_t font) const { return entries_[std::size_t(font)]; }
  bool Complete(std::int32_t font) const { return complete_[std::size_t(font)] != 0; }
  // The mean absolute difference of two complete fonts' fractions.
  double Distance(std::int32_t a, std::int32_t b) const;
  // As Distance when that is at most limit; else some value above limit,
  // found without comparing every character.
  double DistanceWithin(std::int32_t a, std::int32_t b, double limit) const;
  // The sum of a font's rounded fractions: two fonts' sums differ by at most
  // their distance times kCells * 255, which prunes most comparisons.
  std::uint32_t InkSum(std::int32_t font) const { return inkSum_[std::size_t(font)]; }

  static constexpr int kCells = 62 * 64;

 private:
  // Character ch of a font: 64 cells, a font's characters one after the other.
  const std::uint8_t* cells(std::int32_t font, int ch) const {
    return cells_.data() + std::size_t(font) * kCells + std::size_t(ch) * 64;
  }
  std::vector<TFontEntry> entries_;
  std::vector<std::uint8_t> cells_;
  std::vector<std::uint8_t> complete_;
  std::vector<std::uint32_t> inkSum_;
};

// One font's fractions as TTwinPatterns holds them (kCells bytes), for a
// font being built: from its counts-form records, or read from a database's
// pattern files. Empty when a character has no counts.
std::vector<std::uint8_t> TwinCells(const std::array<PatternRecord, kCharCount>& records);
std::vector<std::uint8_t> ReadTwinCells(const TDatabase& db, std::int32_t font);
// The mean absolute difference of two fonts' fractions as Distance gives it.
double TwinCellsDistance(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

struct TwinPair {
  std::int32_t a = 0, b = 0;  // a < b
  double distance = 0;
};

// Every pair of complete fonts of the same style at most limit apart, in
// order of (a, b).
std::vector<TwinPair> NearPairs(const TTwinPatterns& patterns, double limit);

// The groups of the fonts: same design where fonts are linked by a chain of
// pairs at most threshold apart (single linkage, style by style); optical
// sizes where fonts of one style share a name stem (see SplitOpticalSize)
// at two sizes or more, linked the same way by kOpticalSizeThreshold. Two
// sizes of one family are no twin link, however alike (LM Mono 8 and 9).
// Groups in order of their first font.
std::vector<TwinGroup> FindTwinGroups(const TTwinPatterns& patterns, double threshold = kTwinThreshold);

// Recomputes the groups of db from its catalogue and patterns and replaces
// its TWINS.TXT (atomically), for a writer holding db's write lock (else
// std::invalid_argument). Throws ZorError when the file cannot be written.
void UpdateTwinGroups(const TDatabase& db, const TDatabaseWriteLock& held);

}  // namespace zor
