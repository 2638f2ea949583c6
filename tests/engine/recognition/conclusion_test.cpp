/*
 * Tests how score lists of single characters become one ranked list of fonts. Gathering walks the
 * character lists, averages the distances of a font met more than once, and sorts by number of
 * characters first and distance second. Small helpers build conclusions and score tables from
 * literals. Sorting is checked against orders worked out by hand and, for ties, against a plain
 * quicksort kept here, because the order of equal entries is part of the expected result.
 * Penalties, saturation and match classes are tested with worked numbers.
 */
#include "engine/recognition/conclusion.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace zor {
namespace {

struct E {
  std::int32_t font;
  int chars;
  double distance;
};

// Fills a conclusion directly, without the averaging of AddToConclusion, so a test can set counts
// and distances freely. Each entry starts with match class 9, the class that unused entries also
// show after gathering.
TConclusion Make(const std::vector<E>& entries, int charsWithHits = 0) {
  TConclusion c;
  for (const auto& e : entries)
    c.Entries[c.Count++] = TConclusionEntry{e.font, e.distance, static_cast<std::int16_t>(e.chars), 9};
  c.CharsWithHits = static_cast<std::int16_t>(charsWithHits);
  return c;
}

std::vector<std::int32_t> Fonts(const TConclusion& c) {
  std::vector<std::int32_t> out;
  // Reads only the first Count entries; what lies behind them is not part of the list.
  for (int k = 0; k < c.Count; ++k) out.push_back(c.Entries[k].Font);
  return out;
}

struct SortCase {
  const char* name;
  std::vector<E> entries;
  std::vector<std::int32_t> expected;
};

class SortConclusionTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortConclusionTest, OrdersByCharactersThenDistance) {
  TConclusion c = Make(GetParam().entries);
  SortConclusion(c);
  EXPECT_EQ(Fonts(c), GetParam().expected);
}

// The orders of equal entries were worked out by hand from the partition
// steps (pivot at the left end, scans from both sides, the smaller side first).
INSTANTIATE_TEST_SUITE_P(
    Cases, SortConclusionTest,
    ::testing::Values(
        SortCase{"Empty", {}, {}},
        SortCase{"One", {{4, 1, 0.5}}, {4}},
        SortCase{"TwoSwapped", {{1, 1, 0.5}, {2, 1, 0.1}}, {2, 1}},
        SortCase{"TwoInOrder", {{1, 1, 0.1}, {2, 1, 0.5}}, {1, 2}},
        SortCase{"MoreCharactersFirst", {{10, 1, 0.5}, {11, 2, 0.3}, {12, 2, 0.1}, {13, 1, 0.2}},
                 {12, 11, 13, 10}},
        SortCase{"ThreeEqual", {{1, 1, 0.1}, {2, 1, 0.1}, {3, 1, 0.1}}, {3, 1, 2}},
        SortCase{"TwoEqualPairs", {{1, 1, 0.2}, {2, 1, 0.1}, {3, 1, 0.2}, {4, 1, 0.1}}, {2, 4, 1, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SortConclusion, SortsALongListCompletely) {
  std::vector<E> entries;
  // 37 and 61 share no factor, so the 61 distances all differ and no ties arise. Font 1, for
  // example, gets 1 + 7 % 4 = 4 characters and the distance 0.37.
  for (int f = 0; f < 61; ++f) entries.push_back({f, 1 + (f * 7) % 4, ((f * 37) % 61) / 100.0});
  TConclusion c = Make(entries);
  SortConclusion(c);
  std::multiset<std::int32_t> before, after;
  for (const auto& e : entries) before.insert(e.font);
  for (int k = 0; k < c.Count; ++k) after.insert(c.Entries[k].Font);
  // Compares the fonts regardless of order, so an entry lost or doubled while swapping would show
  // even if the list looks sorted.
  EXPECT_EQ(before, after);
  for (int k = 1; k < c.Count; ++k)
    EXPECT_FALSE(ConclusionEntryBefore(c.Entries[k], c.Entries[k - 1])) << k;
}

TEST(AddToConclusion, AveragesARepeatedFont) {
  TConclusion c;
  AddToConclusion(c, 5, 0.02);
  AddToConclusion(c, 7, 0.005);
  AddToConclusion(c, 5, 0.04);
  ASSERT_EQ(c.Count, 2);
  EXPECT_EQ(c.Entries[0].Font, 5);
  EXPECT_EQ(c.Entries[0].CharCount, 2);
  // (0.02 + 0.04) / 2. The font keeps the place where it was first met, and font 7 stays behind
  // it.
  EXPECT_DOUBLE_EQ(c.Entries[0].Distance, 0.03);
  EXPECT_EQ(c.Entries[1].CharCount, 1);
}

TScoreTable TableOf(const std::vector<std::vector<std::pair<std::int32_t, double>>>& lists) {
  TScoreTable t{};
  // The place of a list in the argument is the character's index in the table, so an empty list
  // leaves that character without hits.
  for (std::size_t ch = 0; ch < lists.size(); ++ch)
    for (const auto& [font, d] : lists[ch]) InsertScore(t, static_cast<int>(ch), font, d, 40);
  return t;
}

TEST(GatherConclusion, SeventyFontsKeepTheFirstSixtyOneMet) {
  std::vector<std::pair<std::int32_t, double>> first, second, third;
  for (int f = 0; f < 36; ++f) first.push_back({f, 0.01 + f * 0.001});
  // These fonts get distances from 0.001 to 0.034, many of them better than those in the first
  // list. Being met later still costs fonts 61 to 69 their place.
  for (int f = 36; f < 70; ++f) second.push_back({f, 0.001 * (f - 35)});
  // Font 65 is met twice, here with distance 0, and is still left out: the 36 fonts of the first
  // list and 25 of the second have filled the 61 places.
  third = {{0, 0.02}, {65, 0.0}};
  TConclusion c;
  ASSERT_TRUE(GatherConclusion(c, TableOf({first, second, third}), LoadThresholds()));
  EXPECT_EQ(c.Count, 61);
  EXPECT_EQ(c.CharsWithHits, 3);
  std::set<std::int32_t> fonts;
  for (int k = 0; k < c.Count; ++k) fonts.insert(c.Entries[k].Font);
  for (int f = 0; f < 61; ++f) EXPECT_TRUE(fonts.count(f)) << f;
  for (int f = 61; f < 70; ++f) EXPECT_FALSE(fonts.count(f)) << f;
  // Font 0, met again after the list was full, is still averaged in.
  EXPECT_EQ(c.Entries[0].Font, 0);
  EXPECT_EQ(c.Entries[0].CharCount, 2);
}

TEST(GatherConclusion, TwoCharactersRankCountBeforeDistance) {
  // F in both lists with 0.02 and 0.04, G only in the first with 0.005.
  const TScoreTable t = TableOf({{{5, 0.02}, {7, 0.005}}, {{5, 0.04}}});
  TConclusion c;
  ASSERT_TRUE(GatherConclusion(c, t, LoadThresholds()));
  ASSERT_EQ(c.Count, 2);
  EXPECT_EQ(c.CharsWithHits, 2);
  // Font 5 comes first with a mean of 0.03 against 0.005 for font 7, since two characters outrank
  // one.
  EXPECT_EQ(c.Entries[0].Font, 5);
  EXPECT_EQ(c.Entries[0].CharCount, 2);
  EXPECT_DOUBLE_EQ(c.Entries[0].Distance, 0.03);
  EXPECT_EQ(c.Entries[0].MatchClass, 1);  // 97.0: not above 97.8, above 96.25
  EXPECT_EQ(c.Entries[1].Font, 7);
  EXPECT_EQ(c.Entries[1].MatchClass, 1);  // class 0 alone, plus one for the missing character
  EXPECT_EQ(c.Entries[2].Font, -1);
  EXPECT_EQ(c.Entries[2].MatchClass, 9);
}

TEST(GatherConclusion, NothingWithoutHits) {
  // Starts with an old entry and an old hit count, to show that gathering clears both even when it
  // finds nothing.
  TConclusion c = Make({{3, 1, 0.1}}, 1);
  TScoreTable t{};
  t[5][1] = TScoreEntry{4, 0.1};  // position 2 alone does not count as a hit
  EXPECT_FALSE(GatherConclusion(c, t, LoadThresholds()));
  EXPECT_EQ(c.Count, 0);
  EXPECT_EQ(c.CharsWithHits, 0);
  EXPECT_EQ(CountCharsWithHits(t), 0);
}

TEST(ApplyMissingPenalty, AddsThreePointsPerMissingCharacter) {
  // Three characters have hits. Font 2 lacks one and goes from 0.01 to 0.04; font 3 lacks two and
  // goes to 0.07.
  TConclusion c = Make({{1, 3, 0.01}, {2, 2, 0.01}, {3, 1, 0.01}}, 3);
  ApplyMissingPenalty(c);
  EXPECT_EQ(Fonts(c), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_DOUBLE_EQ(c.Entries[0].Distance, 0.01);
  EXPECT_DOUBLE_EQ(c.Entries[1].Distance, 0.04);
  EXPECT_DOUBLE_EQ(c.Entries[2].Distance, 0.07);
}

TEST(IsSaturated, NeedsThirtySixFontsWithinAHundredth) {
  // Puts n fonts into the list of character 0, the first at distance first and each next one a
  // step further.
  const auto listWith = [](int n, double first, double step) {
    TScoreTable t{};
    for (int f = 0; f < n; ++f) InsertScore(t, 0, f, first + f * step, 36);
    return t;
  };
  // 36 fonts have 35 gaps between them, hence the division by 35.
  const double s = 0.0078125 / 35;  // 36 fonts spread over 0.0078125
  EXPECT_TRUE(IsSaturated(listWith(36, 0.0625, s), 0));
  // Three times the step spreads the fonts over about 0.023, more than a hundredth.
  EXPECT_FALSE(IsSaturated(listWith(36, 0.0625, 2 * s * 1.5), 0));
  // No spread at all, but one font too few.
  EXPECT_FALSE(IsSaturated(listWith(35, 0.0625, 0.0), 0));
  EXPECT_FALSE(IsSaturated(listWith(0, 0.0, 0.0), 0));
  EXPECT_FALSE(IsSaturated(listWith(36, 0.0, 0.0), 62));
}

TEST(CharMatchClass, ClassOfTheEntrysFontInOneList) {
  const TScoreTable t = TableOf({{{5, 0.005}, {7, 0.02}}, {{7, 0.05}}, {{9, 0.0}}});
  TConclusion c;
  ASSERT_TRUE(GatherConclusion(c, t, LoadThresholds()));
  const TThresholds th = LoadThresholds();
  // Font 7 has two characters and should lead, but the test looks up its place so as not to depend
  // on the ranking.
  const int k7 = c.Entries[0].Font == 7 ? 0 : 1;
  ASSERT_EQ(c.Entries[k7].Font, 7);
  EXPECT_EQ(CharMatchClass(c, t, th, 0, k7), 1);  // 98.0 alone
  EXPECT_EQ(CharMatchClass(c, t, th, 1, k7), 2);  // 95.0
  EXPECT_EQ(CharMatchClass(c, t, th, 2, k7), 9);  // not in that list
  // An index before the first entry or just past the last gives 4, which differs from the 9 for a
  // font missing from the list.
  EXPECT_EQ(CharMatchClass(c, t, th, 0, -1), 4);
  EXPECT_EQ(CharMatchClass(c, t, th, 0, c.Count), 4);
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// The partition steps as written, on a plain vector: the reference for the
// order of equal entries when the conclusion takes shortcuts.
void ReferenceQuicksort(std::vector<TConclusionEntry>& e, int L, int R) {
  // Sorts the half-open range from L to R with e[L] as pivot. Ranges of fewer than two entries are
  // done.
  while (R - L > 1) {
    int i = L + 1, j = R - 1;
    for (;;) {
      while (i < R && ConclusionEntryBefore(e[i], e[L])) ++i;
      while (j > L && ConclusionEntryBefore(e[L], e[j])) --j;
      // Both scans stop at entries equal to the pivot, so ties are swapped too. Three equal
      // entries 1, 2, 3 become 1, 3, 2 here, and placing the pivot makes them 3, 1, 2.
      if (i >= j) break;
      std::swap(e[i], e[j]);
      ++i;
      --j;
    }
    // Nothing belongs before the pivot, so it is in place already and the range shrinks by one
    // from the left.
    if (j == L) {
      ++L;
      continue;
    }
    std::swap(e[L], e[j]);
    // Recursing into the smaller side and looping on the larger keeps the recursion shallow.
    if (j - L < R - (j + 1)) {
      ReferenceQuicksort(e, L, j);
      L = j + 1;
    } else {
      ReferenceQuicksort(e, j + 1, R);
      R = j;
    }
  }
}

TEST(SortConclusion, KeepsTheQuicksortsOrderOfTiesOnAnyInput) {
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    const int n = 1 + static_cast<int>(rng() % 61);
    const int distinctDistances = 1 + static_cast<int>(rng() % 80);  // few values: many ties
    TConclusion c;
    std::vector<TConclusionEntry> ref;
    for (int k = 0; k < n; ++k) {
      // The font is the entry's index and so differs for each, which makes a changed order of ties
      // visible. Distances are whole 64ths, so equal ones are exactly equal.
      const TConclusionEntry e{k, (rng() % distinctDistances) / 64.0,
                               static_cast<std::int16_t>(1 + rng() % 3), 9};
      c.Entries[c.Count++] = e;
      ref.push_back(e);
    }
    if (round % 4 == 0) {  // sorted or nearly sorted input, as a full conclusion sees it
      ReferenceQuicksort(ref, 0, n);
      // Both indices may be the same, in which case the list stays fully sorted.
      std::swap(ref[rng() % n], ref[rng() % n]);
      // The conclusion must start from the same order as the reference, or their ties could not be
      // compared.
      for (int k = 0; k < n; ++k) c.Entries[k] = ref[k];
    }
    // Sorting again, on ordered input, still moves equal entries about.
    for (int pass = 0; pass < 3; ++pass) {
      SortConclusion(c);
      ReferenceQuicksort(ref, 0, n);
      for (int k = 0; k < n; ++k)
        ASSERT_EQ(c.Entries[k], ref[k]) << "round " << round << " pass " << pass << " entry " << k;
    }
  }
}

}  // namespace
}  // namespace zor
