#pragma once
#include <array>
#include <cstdint>

#include "engine/core/char_index.h"
#include "engine/recognition/score_table.h"
#include "engine/recognition/thresholds.h"

namespace zor {

constexpr int kMaxConclusion = 61;  // entries in use at most (the array has 62)
constexpr double kMissingCharPenalty = 0.03;
constexpr double kSaturationSpread = 0.01;

struct TConclusionEntry {
  std::int32_t Font = -1;        // -1 in an entry not in use
  double Distance = 0.0;         // mean over the lists holding the font (+ penalty)
  std::int16_t CharCount = 0;    // number of score lists holding the font
  std::uint8_t MatchClass = kNoMatchClass;
  friend bool operator==(const TConclusionEntry&, const TConclusionEntry&) = default;
};

// The ranked fonts of the last search: entries 0 .. Count - 1, best first.
struct TConclusion {
  std::int16_t Count = 0;
  std::int16_t CharsWithHits = 0;
  std::array<TConclusionEntry, kCharCount> Entries{};
};

// Characters whose list has a font at position 1.
int CountCharsWithHits(const TScoreTable& table);

// More characters first, then the smaller distance.
bool ConclusionEntryBefore(const TConclusionEntry& a, const TConclusionEntry& b);

// Averages d into the font's entry, or adds the font while fewer than 61 are
// held; when full, the entries are sorted and the font is not taken in.
void AddToConclusion(TConclusion& conclusion, std::int32_t font, double d);

// The quicksort over entries [0, Count): its order of entries that compare
// equal is part of the ranking, so it is kept as it is.
void SortConclusion(TConclusion& conclusion);

// Steps of the conclusion that only read the score table: counts reset, the
// hits counted, the fonts gathered character by character and position by
// position, sorted and classified. Returns false when no character has hits
// (the conclusion is then empty and its entries are left as they were).
bool GatherConclusion(TConclusion& conclusion, const TScoreTable& table,
                      const TThresholds& thresholds);

// Position 1 used and position 36 within 0.01 of it.
bool IsSaturated(const TScoreTable& table, int ch);

// 0.03 per character the font was not found in, then sorted again.
void ApplyMissingPenalty(TConclusion& conclusion);

// The class of entry k's font in character ch's list alone: 4 without such
// an entry, 9 when the font is not in the list.
int CharMatchClass(const TConclusion& conclusion, const TScoreTable& table,
                   const TThresholds& thresholds, int ch, int k);

}  // namespace zor
