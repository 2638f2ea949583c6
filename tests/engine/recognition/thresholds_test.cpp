/*
 * Checks how ranking texts become numbers and how those numbers grade a match. ParseDecimal reads
 * single entries, LoadThresholds gathers them into a table of four rows plus margins and a minimum
 * width, and ClassifyDistance picks a row by character count and returns the first class whose
 * threshold the similarity exceeds. The last tests cover what is shown to the user, the formatted
 * similarity and the colour of a class.
 */
#include "engine/recognition/thresholds.h"

#include <gtest/gtest.h>

namespace zor {
namespace {

struct DecimalCase {
  const char* text;
  double expected;
};

class ParseDecimalTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(ParseDecimalTest, ReadsIntegerAndFractionDigits) {
  EXPECT_NEAR(ParseDecimal(GetParam().text), GetParam().expected, 1e-12) << GetParam().text;
}

// Either side of the point may be missing, a second point ends the number, and a text without
// digits gives 0.0. The long fraction must leave the result at 7 within the tolerance.
INSTANTIATE_TEST_SUITE_P(Cases, ParseDecimalTest,
                         ::testing::Values(DecimalCase{"96.25", 96.25}, DecimalCase{"99.0", 99.0},
                                           DecimalCase{"97.4", 97.4}, DecimalCase{"3.05", 3.05},
                                           DecimalCase{"0.5", 0.5}, DecimalCase{"2.0", 2.0},
                                           DecimalCase{"80", 80.0}, DecimalCase{".75", 0.75},
                                           DecimalCase{"12.", 12.0}, DecimalCase{"1.2.3", 1.2},
                                           DecimalCase{"----", 0.0}, DecimalCase{"", 0.0},
                                           DecimalCase{"7.000000000000000000000001", 7.0}));

TEST(ParseDecimal, DividesTheFractionOncePerDigit) {
  // The text's own rule, which can differ from a correctly rounded reading
  // in the last bit: the two values below must come out as computed so.
  EXPECT_EQ(ParseDecimal("96.25"), 25.0 / 10 / 10 + 96);
  // The fraction digits are taken as the whole number 75, divided to 7.5 and 0.75, and only then
  // added to 95; the order of these steps fixes the last bit.
  EXPECT_EQ(ParseDecimal("95.75"), 75.0 / 10 / 10 + 95);
}

// Numbers 500 to 515 hold the table row by row, so row r, column c (from 0) is 500 + 4 * r + c;
// 505 is row 1, column 1. The margins and width come from the entries after it, whose values
// differ, so a mix-up would show.
const char* const kRankingTexts =
    "500 \"99.0\"\n501 \"97.4\"\n502 \"94.0\"\n503 \"91.0\"\n"
    "504 \"97.8\"\n505 \"96.25\"\n506 \"94.0\"\n507 \"92.0\"\n"
    "508 \"97.0\"\n509 \"95.75\"\n510 \"94.0\"\n511 \"93.0\"\n"
    "512 \"96.75\"\n513 \"95.5\"\n514 \"94.0\"\n515 \"93.0\"\n"
    "516 \"----\"\n517 \"2.0\"\n518 \"80\"\n519 \"1.0\"\n520 \"0.5\"\n";

TEST(LoadThresholds, ReadsTheTableRowByRowAndTheMargins) {
  const TThresholds t = LoadThresholds(TextTable::Parse(kRankingTexts));
  const double expected[4][4] = {{99.0, 97.4, 94.0, 91.0},
                                 {97.8, 96.25, 94.0, 92.0},
                                 {97.0, 95.75, 94.0, 93.0},
                                 {96.75, 95.5, 94.0, 93.0}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(t.SimilarityThresholds[r][c], expected[r][c], 1e-12) << r << "," << c;
  EXPECT_EQ(t.NearBestMargin, 2.0);
  EXPECT_EQ(t.TopClassMargin, 0.5);
  EXPECT_EQ(t.MinCharWidth, 80);
}

// The built-in table must match the literal text above, so a change to one needs the same change
// to the other.
TEST(LoadThresholds, BuiltinTableGivesTheSameValues) {
  const TThresholds a = LoadThresholds(TextTable::Parse(kRankingTexts));
  const TThresholds b = LoadThresholds();
  EXPECT_EQ(a.SimilarityThresholds, b.SimilarityThresholds);
  EXPECT_EQ(a.MinCharWidth, b.MinCharWidth);
  EXPECT_EQ(a.NearBestMargin, b.NearBestMargin);
  EXPECT_EQ(a.TopClassMargin, b.TopClassMargin);
}

// A class of 9 means that no threshold was exceeded or that the character count was below 1.
struct ClassCase {
  double distance;
  int chars;
  int expected;
};

class ClassifyDistanceTest : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ClassifyDistanceTest, UsesTheRowOfTheCharacterCount) {
  const TThresholds t = LoadThresholds(TextTable::Parse(kRankingTexts));
  EXPECT_EQ(ClassifyDistance(t, GetParam().distance, GetParam().chars), GetParam().expected)
      << GetParam().distance << " in " << GetParam().chars;
}

// A distance of 0.02 is a similarity of 98: with one character it misses 99.0 but beats 97.4,
// giving class 1, while the fourth row starts at 96.75 and gives class 0. Nine characters still
// use the fourth row. At 0.075 the similarity is 92.5, above the second row's last threshold of
// 92.0 but below the third row's 93.0.
INSTANTIATE_TEST_SUITE_P(Cases, ClassifyDistanceTest,
                         ::testing::Values(ClassCase{0.02, 1, 1}, ClassCase{0.02, 4, 0},
                                           ClassCase{0.02, 9, 0}, ClassCase{0.03, 2, 1},
                                           ClassCase{0.005, 1, 0}, ClassCase{0.05, 1, 2},
                                           ClassCase{0.075, 2, 3}, ClassCase{0.075, 3, 9},
                                           ClassCase{0.2, 1, 9}, ClassCase{0.0, 0, 9},
                                           ClassCase{0.0, -3, 9}));

TEST(ClassifyDistance, EqualToAThresholdFallsIntoTheNextClass) {
  // The four rows are made equal, so the differing character counts in the cases have no influence
  // on the class.
  TThresholds t;
  // Binary fractions, so similarity and threshold are exactly equal.
  for (auto& row : t.SimilarityThresholds) row = {75.0, 70.0, 62.5, 50.0};
  // Distance 0.25 is exactly 75.0 and so misses class 0, while 0.2421875 is 75.78125 and gets it.
  // At 0.5 the similarity equals the last threshold, and the next class is 9.
  const ClassCase cases[] = {{0.25, 1, 1}, {0.2421875, 2, 0}, {0.3125, 3, 2}, {0.375, 4, 3},
                             {0.5, 4, 9},  {0.4375, 1, 3}};
  for (const auto& c : cases)
    EXPECT_EQ(ClassifyDistance(t, c.distance, c.chars), c.expected) << c.distance;
}

TEST(Similarity, FormatsWithSixCharactersAndTwoDecimals) {
  EXPECT_EQ(Similarity(0.25), 75.0);
  // Shorter texts are padded with spaces on the left so that the points line up; a distance above
  // 1 gives a negative similarity, which is kept and not cut to zero.
  const std::pair<double, const char*> cases[] = {
      {0.0, "100.00"}, {0.125, " 87.50"}, {0.5, " 50.00"}, {1.5, "-50.00"}, {0.99, "  1.00"}};
  for (const auto& [d, text] : cases) EXPECT_EQ(FormatSimilarity(d), text) << d;
}

TEST(MatchClassColour, GreenYellowRed) {
  // Only class 0 is green, 1 to 3 are yellow, and from 4 on the colour is red, which includes the
  // 9 for no match.
  const std::pair<int, Rgb> cases[] = {{0, MakeRgb(0, 128, 0)},  {1, MakeRgb(255, 255, 0)},
                                       {3, MakeRgb(255, 255, 0)}, {4, MakeRgb(255, 0, 0)},
                                       {9, MakeRgb(255, 0, 0)},   {10, MakeRgb(255, 0, 0)}};
  for (const auto& [cls, colour] : cases) EXPECT_EQ(MatchClassColour(cls), colour) << cls;
}

}  // namespace
}  // namespace zor
