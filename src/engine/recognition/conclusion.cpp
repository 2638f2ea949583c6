#include "engine/recognition/conclusion.h"

#include <algorithm>
#include <cmath>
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

// The quicksort over positions [L, R): less(a, b) compares the elements at
// positions a and b, swap(a, b) exchanges them.
template <class Less, class Swap>
void QuickSortRange(int L, int R, const Less& less, const Swap& swap) {
  for (;;) {
    if (R - L <= 1) return;
    int i = L + 1;
    int j = R - 1;
    for (;;) {
      while (i < R && less(i, L)) ++i;
      while (j > L && less(L, j)) --j;
      if (i < j) {
        swap(i, j);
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
    swap(L, j);
    // The smaller side recursively, the larger one by looping.
    if (j - L < R - (j + 1)) {
      QuickSortRange(L, j, less, swap);
      L = j + 1;
    } else {
      QuickSortRange(j + 1, R, less, swap);
      R = j;
    }
  }
}

// A full conclusion is sorted again for every font that does not get in,
// mostly while it is already in order; on such input this quicksort takes
// quadratic time. On an ordered list every comparison only depends on which
// run of equal entries each side belongs to, so the rearrangement it makes
// (of equal entries among themselves) is a function of the run lengths. The
// last one is kept and replayed.
struct TieMemo {
  int n = -1;
  std::array<std::int8_t, kCharCount> group{};
  std::array<std::int8_t, kCharCount> from{};  // new position k takes old entry from[k]
};

thread_local TieMemo tieMemo;

}  // namespace

void SortConclusion(TConclusion& c) {
  const int n = std::clamp<int>(c.Count, 0, kCharCount);
  auto& e = c.Entries;
  bool ordered = true;  // no entry before its predecessor
  bool strict = true;
  bool nan = false;
  std::array<std::int8_t, kCharCount> group{};
  for (int k = 0; k < n; ++k) {
    if (std::isnan(e[k].Distance)) nan = true;
    if (k == 0) continue;
    const bool up = ConclusionEntryBefore(e[k - 1], e[k]);
    if (!up) strict = false;
    if (ConclusionEntryBefore(e[k], e[k - 1])) ordered = false;
    group[k] = static_cast<std::int8_t>(group[k - 1] + (up ? 1 : 0));
  }
  if (strict) return;  // each pivot is the smallest of its range: nothing moves
  if (nan || !ordered) {
    QuickSortRange(
        0, n, [&e](int a, int b) { return ConclusionEntryBefore(e[a], e[b]); },
        [&e](int a, int b) { std::swap(e[a], e[b]); });
    return;
  }
  TieMemo& memo = tieMemo;
  if (memo.n != n || !std::equal(group.begin(), group.begin() + n, memo.group.begin())) {
    std::array<std::int8_t, kCharCount> key = group;
    std::array<std::int8_t, kCharCount> from{};
    for (int k = 0; k < n; ++k) from[k] = static_cast<std::int8_t>(k);
    QuickSortRange(
        0, n, [&key](int a, int b) { return key[a] < key[b]; },
        [&key, &from](int a, int b) {
          std::swap(key[a], key[b]);
          std::swap(from[a], from[b]);
        });
    memo.n = n;
    memo.group = group;
    memo.from = from;
  }
  const std::array<TConclusionEntry, kCharCount> old = e;
  for (int k = 0; k < n; ++k) e[k] = old[memo.from[k]];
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
