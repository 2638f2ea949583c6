#pragma once
#include <array>
#include <cstdint>

#include "engine/core/char_index.h"

namespace zor {

// One scored font of a character's list.
struct TScoreEntry {
  std::int32_t Font = -1;   // catalogue record number; -1 = empty position
  double Distance = 2.0;    // 2.0 in an empty position, so nothing >= 2.0 enters
  friend bool operator==(const TScoreEntry&, const TScoreEntry&) = default;
};

constexpr int kScorePositions = 40;   // refinement may use all of them
constexpr int kSearchPositions = 36;  // what the search fills
constexpr std::int32_t kNoFont = -1;

// Positions are numbered 1..40: position p is element p - 1. Sorted by
// ascending distance, empty positions last, no font twice.
using TScoreList = std::array<TScoreEntry, kScorePositions>;
using TScoreTable = std::array<TScoreList, kCharCount>;

inline const TScoreEntry& ScorePosition(const TScoreList& list, int p) { return list[p - 1]; }

// Positions 1..40 of list ch emptied; ch outside 0..61 is ignored.
void ClearCharScores(TScoreTable& table, int ch);
void ClearAllScores(TScoreTable& table);
// Positions 37..40 of every list emptied.
void ClearExtraScores(TScoreTable& table);

// Puts (font, distance) behind every entry of smaller or equal distance
// among positions 1..limit; what was at position limit drops out. A distance
// not below the one at position limit does not get in. limit is 36 for the
// search and 40 for the refinement (clamped to 0..40).
void InsertScore(TScoreList& list, std::int32_t font, double distance, int limit);
void InsertScore(TScoreTable& table, int ch, std::int32_t font, double distance, int limit);

// The position (1..40) of font in the list, or 0.
int FindScorePosition(const TScoreList& list, std::int32_t font);

}  // namespace zor
