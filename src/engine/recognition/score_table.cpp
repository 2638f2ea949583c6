/*
 * Maintains fixed-length lists of the nearest fonts per character, sorted by an insertion that
 * shifts later entries back.
 */
#include "engine/recognition/score_table.h"

#include <algorithm>

namespace zor {

void ClearCharScores(TScoreTable& table, int ch) {
  if (ch < 0 || ch >= kCharCount) return;
  table[ch].fill(TScoreEntry{});
}

void ClearAllScores(TScoreTable& table) {
  for (auto& list : table) list.fill(TScoreEntry{});
}

void ClearExtraScores(TScoreTable& table) {
  for (auto& list : table)
    for (int p = kSearchPositions + 1; p <= kScorePositions; ++p) list[p - 1] = TScoreEntry{};
}

void InsertScore(TScoreList& list, std::int32_t font, double distance, int limit) {
  limit = std::clamp(limit, 0, kScorePositions);
  // Walks up from the limit past strictly larger distances, so ties stay ahead of the newcomer.
  // Inserting 0.5 into 0.3, 0.5, 0.7 gives n = 2 and position 3.
  int n = limit;
  while (n > 0 && distance < list[n - 1].Distance) --n;
  const int p = n + 1;
  if (p > limit) return;
  // Runs from the back so no entry is overwritten before it has moved.
  for (int q = limit; q > p; --q) list[q - 1] = list[q - 2];
  list[p - 1] = TScoreEntry{font, distance};
}

void InsertScore(TScoreTable& table, int ch, std::int32_t font, double distance, int limit) {
  if (ch < 0 || ch >= kCharCount) return;
  InsertScore(table[ch], font, distance, limit);
}

int FindScorePosition(const TScoreList& list, std::int32_t font) {
  for (int p = 1; p <= kScorePositions; ++p)
    if (list[p - 1].Font == font && font != kNoFont) return p;
  return 0;
}

}  // namespace zor
