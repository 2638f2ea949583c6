/*
 * Checks how score lists keep the nearest fonts in order and how parts of a score table are
 * emptied. The parameterised cases feed a sequence of insertions into an empty list and compare
 * the fonts left in it; the later tests look at the border between the first 36 positions and the
 * refinement places 37 to 40. Positions count from 1 while array indexes count from 0, so position
 * p is list[p - 1].
 */
#include "engine/recognition/score_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace zor {
namespace {

struct Insert {
  std::int32_t font;
  double distance;
  int limit;
};

struct InsertCase {
  const char* name;
  std::vector<Insert> inserts;
  std::vector<std::int32_t> expectedFonts;  // positions 1.. in order; the rest must be empty
};

// Skips empty entries wherever they stand, so comparing the result with the expected fonts checks
// order and number together.
std::vector<std::int32_t> UsedFonts(const TScoreList& list) {
  std::vector<std::int32_t> out;
  for (const auto& e : list)
    if (e.Font != kNoFont) out.push_back(e.Font);
  return out;
}

class InsertScoreTest : public ::testing::TestWithParam<InsertCase> {};

TEST_P(InsertScoreTest, PlacesFontsByDistanceWithTiesBehind) {
  TScoreList list{};
  for (const auto& ins : GetParam().inserts) InsertScore(list, ins.font, ins.distance, ins.limit);
  EXPECT_EQ(UsedFonts(list), GetParam().expectedFonts);
  for (int p = 2; p <= kScorePositions; ++p) {
    // A pair is compared only when its later position is used; equal distances are allowed because
    // ties stay in insertion order.
    if (list[p - 1].Font != kNoFont) {
      EXPECT_LE(list[p - 2].Distance, list[p - 1].Distance);
    }
  }
}

std::vector<Insert> Same(int n, double d, int limit) {
  std::vector<Insert> v;
  for (int f = 0; f < n; ++f) v.push_back({f, d, limit});
  return v;
}

// The upper end is excluded: Range(0, 36) gives fonts 0 to 35.
std::vector<std::int32_t> Range(int from, int to) {
  std::vector<std::int32_t> v;
  for (int f = from; f < to; ++f) v.push_back(f);
  return v;
}

// A font enters only with a distance below 2.0, the distance of an empty entry, so 1.999 gets in
// and 2.0 does not. A limit above 40 acts as 40, and among equal distances the earliest insertions
// survive.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertScoreTest,
    ::testing::Values(
        InsertCase{"TiesGoBehind", {{5, 0.1, 36}, {3, 0.1, 36}, {7, 0.05, 36}, {9, 0.1, 36}}, {7, 5, 3, 9}},
        InsertCase{"SmallerGoesAhead", {{1, 0.3, 36}, {2, 0.2, 36}, {3, 0.1, 36}}, {3, 2, 1}},
        InsertCase{"ThirtySevenEqualKeepFirst36", Same(37, 0.05, 36), Range(0, 36)},
        InsertCase{"FortyOneEqualWithLimit40", Same(41, 0.05, 40), Range(0, 40)},
        InsertCase{"TwoPointZeroNeverEnters", {{1, 2.0, 36}, {2, 2.5, 40}, {3, 1.999, 36}}, {3}},
        InsertCase{"ZeroLimitTakesNothing", {{1, 0.0, 0}}, {}},
        InsertCase{"OversizedLimitIsForty", Same(45, 0.5, 99), Range(0, 40)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InsertScore, BetterFontPushesOutPosition36ButLeavesRefinementPlaces) {
  TScoreList list{};
  for (int f = 0; f < 36; ++f) InsertScore(list, f, 0.1 + f * 0.001, 36);
  // Written directly, since an insertion with limit 36 does not reach this place.
  list[36] = TScoreEntry{500, 0.9};  // a refined entry at position 37
  // The 36 fonts hold distances 0.100 to 0.135; 0.05 goes in front and moves each one back a
  // place, so font 34 ends at position 36 with 0.134.
  InsertScore(list, 99, 0.05, 36);
  EXPECT_EQ(list[0], (TScoreEntry{99, 0.05}));
  EXPECT_EQ(list[35].Font, 34);  // font 35 dropped off the end of 36
  EXPECT_EQ(list[36], (TScoreEntry{500, 0.9}));
  EXPECT_EQ(FindScorePosition(list, 35), 0);
  // At the limit: equal to position 36 does not get in, below does.
  const double last = list[35].Distance;
  InsertScore(list, 200, last, 36);
  EXPECT_EQ(FindScorePosition(list, 200), 0);
  InsertScore(list, 201, last - 1e-9, 36);
  EXPECT_EQ(FindScorePosition(list, 201), 36);
}

TEST(ClearScores, EmptiesTheRightPositions) {
  TScoreTable table{};
  for (int ch = 0; ch < kCharCount; ++ch)
    for (int f = 0; f < 40; ++f) InsertScore(table, ch, f, 0.01 * f, 40);
  ClearExtraScores(table);
  for (int ch = 0; ch < kCharCount; ++ch) {
    // Index 35 is position 36, the last one that ClearExtraScores must leave alone.
    EXPECT_EQ(table[ch][35].Font, 35);
    for (int p = 37; p <= 40; ++p) EXPECT_EQ(ScorePosition(table[ch], p), TScoreEntry{});
  }
  ClearCharScores(table, 61);
  ClearCharScores(table, 62);  // outside: ignored
  ClearCharScores(table, -1);
  EXPECT_EQ(table[61], TScoreList{});
  // The neighbouring character keeps its scores, which shows that neither the valid call nor the
  // two ignored ones touched another list.
  EXPECT_EQ(table[60][0].Font, 0);
  ClearAllScores(table);
  for (const auto& list : table) EXPECT_EQ(list, TScoreList{});
  EXPECT_EQ(TScoreEntry{}.Distance, 2.0);
}

}  // namespace
}  // namespace zor
