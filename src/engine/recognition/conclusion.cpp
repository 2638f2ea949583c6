#include "engine/recognition/conclusion.h"

#include <algorithm>
#include <utility>

namespace zor {

int CountCharsWithHits(const TScoreTable& table) {
  int n = 0;
  for (const auto& list : table)
    if (list[0].Font != kNoFont) ++n;
  return n;
}

bool ConclusionEntryBefore(const TConclusionEntry& a, const TConclusionEntry& b) {
  if (a.CharCount > b.CharCount) return true;
  if (b.CharCount > a.CharCount) return false;
  return a.Distance < b.Distance;
}

void AddToConclusion(TConclusion& c, std::int32_t font, double d) {
  const int count = std::clamp<int>(c.Count, 0, kMaxConclusion);
  for (int k = 0; k < count; ++k) {
    TConclusionEntry& e = c.Entries[k];
    if (e.Font == font) {
      e.Distance = (e.Distance * e.CharCount + d) / (e.CharCount + 1);
      ++e.CharCount;
      return;
    }
  }
  if (count < kMaxConclusion) {
    c.Entries[count] = TConclusionEntry{font, d, 1, kNoMatchClass};
    c.Count = static_cast<std::int16_t>(count + 1);
    return;
  }
  SortConclusion(c);
}

namespace {

void SortRange(std::array<TConclusionEntry, kCharCount>& e, int L, int R) {
  for (;;) {
    if (R - L <= 1) return;
    int i = L + 1;
    int j = R - 1;
    for (;;) {
      while (i < R && ConclusionEntryBefore(e[i], e[L])) ++i;
      while (j > L && ConclusionEntryBefore(e[L], e[j])) --j;
      if (i < j) {
        std::swap(e[i], e[j]);
        ++i;
        --j;
      } else {
        break;
      }
    }
    if (j == L) {
      ++L;
      continue;
    }
    std::swap(e[L], e[j]);
    // The smaller side recursively, the larger one by looping.
    if (j - L < R - (j + 1)) {
      SortRange(e, L, j);
      L = j + 1;
    } else {
      SortRange(e, j + 1, R);
      R = j;
    }
  }
}

}  // namespace

void SortConclusion(TConclusion& c) {
  SortRange(c.Entries, 0, std::clamp<int>(c.Count, 0, kCharCount));
}

bool GatherConclusion(TConclusion& c, const TScoreTable& table, const TThresholds& thresholds) {
  c.Count = 0;
  c.CharsWithHits = 0;
  c.CharsWithHits = static_cast<std::int16_t>(CountCharsWithHits(table));
  if (c.CharsWithHits == 0) return false;
  c.Entries.fill(TConclusionEntry{});
  c.Count = 0;
  for (const auto& list : table)
    for (const auto& s : list)
      if (s.Font != kNoFont) AddToConclusion(c, s.Font, s.Distance);
  SortConclusion(c);
  for (int k = 0; k < c.Count; ++k) {
    TConclusionEntry& e = c.Entries[k];
    int cls = ClassifyDistance(thresholds, e.Distance, e.CharCount);
    if (e.CharCount != c.CharsWithHits) ++cls;
    e.MatchClass = static_cast<std::uint8_t>(cls);
  }
  return true;
}

bool IsSaturated(const TScoreTable& table, int ch) {
  if (ch < 0 || ch >= kCharCount) return false;
  const TScoreList& list = table[ch];
  if (list[0].Font == kNoFont) return false;
  return ScorePosition(list, kSearchPositions).Distance - ScorePosition(list, 1).Distance <=
         kSaturationSpread;
}

void ApplyMissingPenalty(TConclusion& c) {
  for (int k = 0; k < c.Count; ++k) {
    TConclusionEntry& e = c.Entries[k];
    e.Distance = e.Distance + (c.CharsWithHits - e.CharCount) * kMissingCharPenalty;
  }
  SortConclusion(c);
}

int CharMatchClass(const TConclusion& c, const TScoreTable& table, const TThresholds& thresholds,
                   int ch, int k) {
  if (k < 0 || k >= c.Count) return 4;
  if (ch < 0 || ch >= kCharCount) return kNoMatchClass;
  const int p = FindScorePosition(table[ch], c.Entries[k].Font);
  if (p == 0) return kNoMatchClass;
  return ClassifyDistance(thresholds, ScorePosition(table[ch], p).Distance, 1);
}

}  // namespace zor
