#include "engine/scan/text_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zor {
namespace {

// Boxes of letters standing on base line y = base + slope * x: x-height
// letters 40 high, ascenders 60, one descender.
std::vector<TRect> Letters(double base, double slope, const std::string& kinds) {
  std::vector<TRect> out;
  int x = 10;
  for (char k : kinds) {
    const int b = int(std::lround(base + slope * (x + 12)));
    if (k == 'x') out.push_back({x, b - 40, x + 24, b});
    else if (k == 'l') out.push_back({x, b - 60, x + 10, b});
    else if (k == 'g') out.push_back({x, b - 40, x + 24, b + 18});
    else if (k == 'H') out.push_back({x, b - 58, x + 30, b});
    x += 34;
  }
  return out;
}

struct LineCase {
  const char* kinds;
  double slope;
  double xHeight;
  bool fromLetters;
};

class MeasureLineCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(MeasureLineCases, FindsBaseLineAndXHeight) {
  const LineCase& c = GetParam();
  const TTextLine line = MeasureLine(Letters(200, c.slope, c.kinds));
  EXPECT_NEAR(line.slope, c.slope, 0.002);
  EXPECT_NEAR(line.BaselineAt(300), 200 + c.slope * 300, 1.0);
  EXPECT_NEAR(line.xHeight, c.xHeight, 1.0);
  EXPECT_EQ(line.xHeightFromLetters, c.fromLetters);
}

INSTANTIATE_TEST_SUITE_P(
    MeasureLine, MeasureLineCases,
    ::testing::Values(LineCase{"xlxxgxlxxxgxlx", 0.0, 40, true},      // mixed text, flat
                      LineCase{"xlxxgxlxxxgxlxxxlxgx", 0.02, 40, true},  // a turned page
                      LineCase{"xlxxgxlxxxgxlxxxlxgx", -0.03, 40, true},
                      // All capitals: the x-height is a guess from their height.
                      LineCase{"HHHHHHHH", 0.0, 0.68 * 58, false}));

TEST(MeasureLine, EmptyBoxesAreIgnored) {
  std::vector<TRect> boxes = Letters(100, 0, "xlxx");
  boxes.push_back({5, 5, 5, 9});
  const TTextLine line = MeasureLine(boxes);
  EXPECT_EQ(line.box, (TRect{10, 40, 136, 100}));
  EXPECT_NEAR(line.baseline, 100, 0.01);
  EXPECT_EQ(MeasureLine({}).xHeight, 0);
}

TEST(ChainLines, LettersChainByTheirSharedBandOnly) {
  std::vector<TRect> boxes = Letters(100, 0, "xlxgx");     // 0..4: a line
  for (const TRect& b : Letters(172, 0, "lxxlx")) boxes.push_back(b);  // 5..9: the next, 72 lower
  boxes.push_back({200, 30, 214, 190});  // 10: a brace as tall as both lines
  boxes.push_back({400, 60, 424, 100});  // 11: a letter far across: a line of its own
  const std::vector<bool> body(boxes.size(), true);
  auto clusters = ChainLines(boxes, body, 100);
  std::sort(clusters.begin(), clusters.end());
  ASSERT_EQ(clusters.size(), 4u);
  EXPECT_EQ(clusters[0], (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(clusters[1], (std::vector<int>{5, 6, 7, 8, 9}));
  EXPECT_EQ(clusters[2], (std::vector<int>{10}));
  EXPECT_EQ(clusters[3], (std::vector<int>{11}));
  // Boxes not flagged body take no part.
  std::vector<bool> some(boxes.size(), false);
  some[0] = some[1] = true;
  EXPECT_EQ(ChainLines(boxes, some, 100), (std::vector<std::vector<int>>{{0, 1}}));
}

}  // namespace
}  // namespace zor
