#include "engine/scan/text_segmentation.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace zor {
namespace {

// Every span of every glyph, as a set of pixels; checks they are black and disjoint.
std::set<std::pair<int, int>> PixelsOf(const MonoBitmap& page, const std::vector<TSegmentedGlyph>& glyphs) {
  std::set<std::pair<int, int>> seen;
  for (const auto& g : glyphs) {
    long long count = 0;
    for (const auto& s : g.spans)
      for (int x = s.x1; x < s.x2; ++x) {
        EXPECT_TRUE(page.isBlack(x, s.y)) << x << "," << s.y;
        EXPECT_TRUE(seen.insert({x, s.y}).second) << "pixel twice: " << x << "," << s.y;
        EXPECT_GE(x, g.box.Left);
        EXPECT_LT(x, g.box.Right);
        EXPECT_GE(s.y, g.box.Top);
        EXPECT_LT(s.y, g.box.Bottom);
        ++count;
      }
    EXPECT_EQ(count, g.pixels);
    for (const auto& seed : g.seeds) EXPECT_TRUE(page.isBlack(seed.x, seed.y));
  }
  return seen;
}

TEST(InkComponents, FollowsOnlyHorizontalAndVerticalNeighbours) {
  MonoBitmap page(200, 40);
  // A "U": its arms are separate runs in the upper rows and meet at the bottom.
  page.fillRect(10, 5, 14, 30, true);
  page.fillRect(30, 5, 34, 30, true);
  page.fillRect(10, 26, 34, 30, true);
  // Two squares touching only at a corner stay two.
  page.fillRect(60, 5, 70, 15, true);
  page.fillRect(70, 15, 80, 25, true);
  // Ink across a 64-bit word boundary is one run.
  page.fillRect(120, 10, 140, 12, true);
  const auto comps = InkComponents(page);
  ASSERT_EQ(comps.size(), 4u);
  EXPECT_EQ(comps[0].box, (TRect{10, 5, 34, 30}));
  EXPECT_EQ(comps[1].box, (TRect{60, 5, 70, 15}));
  EXPECT_EQ(comps[2].box, (TRect{120, 10, 140, 12}));
  EXPECT_EQ(comps[3].box, (TRect{70, 15, 80, 25}));
  EXPECT_EQ(comps[2].spans.size(), 2u);
  const auto pixels = PixelsOf(page, comps);
  EXPECT_EQ(pixels.size(), page.countBlack());
}

TEST(InkComponents, RunsReachTheRightEdgeOfTheBitmap) {
  for (int width : {1, 63, 64, 65, 128, 130}) {
    MonoBitmap page(width, 3);
    page.fillRect(0, 1, width, 2, true);
    const auto comps = InkComponents(page);
    ASSERT_EQ(comps.size(), 1u) << width;
    ASSERT_EQ(comps[0].spans.size(), 1u);
    EXPECT_EQ(comps[0].spans[0], (TInkSpan{1, 0, width})) << width;
  }
}

// A page of block letters: "l" is a bar, "i" and "j" a stem with a dot,
// "o" a box with a hole; the base line of the first line is y = 100.
struct BlockPage {
  MonoBitmap page{600, 320};
  void l(int x, int base) { page.fillRect(x, base - 60, x + 10, base, true); }
  void o(int x, int base) {
    page.fillRect(x, base - 40, x + 30, base, true);
    page.fillRect(x + 8, base - 32, x + 22, base - 8, false);
  }
  void i(int x, int base) {
    page.fillRect(x, base - 40, x + 10, base, true);
    page.fillRect(x, base - 56, x + 10, base - 46, true);
  }
  void j(int x, int base) {
    page.fillRect(x, base - 40, x + 10, base + 18, true);
    page.fillRect(x - 14, base + 10, x, base + 18, true);
    page.fillRect(x, base - 56, x + 10, base - 46, true);
  }
  void dot(int x, int base) { page.fillRect(x, base - 10, x + 10, base, true); }
  void speck(int x, int y) { page.fillRect(x, y, x + 2, y + 2, true); }
};

TEST(SegmentCharacters, MergesDotsDropsSpecksAndReadsLineByLine) {
  BlockPage p;
  // Second line drawn first, so drawing order cannot be what orders them.
  p.o(40, 250);
  p.i(90, 250);
  p.l(120, 250);
  p.l(20, 100);
  p.i(50, 100);
  p.o(80, 100);
  p.j(140, 100);
  p.dot(170, 100);  // a full stop on the base line stays a character of its own
  p.speck(300, 30);
  p.speck(60, 170);
  p.page.setPixel(400, 200, true);

  const auto glyphs = SegmentCharacters(p.page);
  ASSERT_EQ(glyphs.size(), 8u);
  const std::vector<TRect> boxes = {
      {20, 40, 30, 100}, {50, 44, 60, 100}, {80, 60, 110, 100}, {126, 44, 150, 118},
      {170, 90, 180, 100}, {40, 210, 70, 250}, {90, 194, 100, 250}, {120, 190, 130, 250}};
  const std::vector<int> lines = {0, 0, 0, 0, 0, 1, 1, 1};
  const std::vector<std::size_t> parts = {1, 2, 1, 2, 1, 1, 2, 1};
  for (std::size_t k = 0; k < glyphs.size(); ++k) {
    EXPECT_EQ(glyphs[k].box, boxes[k]) << k;
    EXPECT_EQ(glyphs[k].line, lines[k]) << k;
    EXPECT_EQ(glyphs[k].seeds.size(), parts[k]) << k;
  }
  // The stem comes first among the parts of an "i": it is the larger.
  EXPECT_EQ(glyphs[1].seeds[0].y, 60);
  EXPECT_EQ(glyphs[1].seeds[1].y, 44);
  const auto pixels = PixelsOf(p.page, glyphs);
  EXPECT_EQ(pixels.size(), p.page.countBlack() - 4 - 4 - 1);
}

TEST(SegmentCharacters, ColonAndUmlautDotsJoinTheMarkBelow) {
  BlockPage p;
  p.l(20, 100);
  p.o(50, 100);
  // A colon: two dots above each other, the lower on the base line.
  p.dot(100, 100);
  p.page.fillRect(100, 62, 110, 72, true);
  // Two dots side by side above an "o".
  p.o(140, 100);
  p.page.fillRect(142, 46, 150, 54, true);
  p.page.fillRect(160, 46, 168, 54, true);
  const auto glyphs = SegmentCharacters(p.page);
  ASSERT_EQ(glyphs.size(), 4u);
  EXPECT_EQ(glyphs[2].box, (TRect{100, 62, 110, 100}));
  EXPECT_EQ(glyphs[2].seeds.size(), 2u);
  EXPECT_EQ(glyphs[3].box, (TRect{140, 46, 170, 100}));
  EXPECT_EQ(glyphs[3].seeds.size(), 3u);
}

TEST(SegmentCharacters, DotFarAboveAStemStaysApart) {
  BlockPage p;
  p.l(20, 100);
  p.l(60, 100);
  p.page.fillRect(90, 60, 100, 100, true);  // a short stem
  p.page.fillRect(90, 10, 100, 20, true);   // a mark 40 pixels above it
  const auto glyphs = SegmentCharacters(p.page);
  ASSERT_EQ(glyphs.size(), 4u);
  for (const auto& g : glyphs) EXPECT_EQ(g.seeds.size(), 1u);
}

// "!" is one character; a full stop after a stem that reaches the base line
// stays one of its own.
TEST(SegmentCharacters, TheDotOfAnExclamationMarkJoinsItsBar) {
  BlockPage p;
  p.l(20, 100);
  p.o(40, 100);
  p.page.fillRect(90, 40, 100, 84, true);  // the bar, ending above the base line
  p.dot(90, 100);                          // its dot, on the base line
  p.l(120, 100);
  p.dot(135, 100);                         // a full stop
  const auto glyphs = SegmentCharacters(p.page);
  ASSERT_EQ(glyphs.size(), 5u);
  EXPECT_EQ(glyphs[2].box, (TRect{90, 40, 100, 100}));
  EXPECT_EQ(glyphs[2].seeds.size(), 2u);
  EXPECT_EQ(glyphs[4].box, (TRect{135, 90, 145, 100}));
}

// A comma hangs from its own line; the letter of the next line right under
// it does not take it, and a line of dashes alone is a line of its own.
TEST(SegmentCharacters, CommasAndDashesKeepTheirLines) {
  BlockPage p;
  p.l(20, 80);
  p.o(40, 80);
  p.page.fillRect(75, 70, 83, 94, true);  // a comma: from the lower half down past the base line
  p.l(100, 80);
  p.l(70, 170);                           // the next line: a stem 16 pixels under the comma
  p.o(90, 170);
  p.page.fillRect(20, 205, 36, 211, true);  // dashes, far from the lines around them
  p.page.fillRect(60, 205, 76, 211, true);
  p.l(20, 315);
  p.o(40, 315);
  const auto glyphs = SegmentCharacters(p.page);
  ASSERT_EQ(glyphs.size(), 10u);
  EXPECT_EQ(glyphs[2].box, (TRect{75, 70, 83, 94}));
  EXPECT_EQ(glyphs[2].line, 0);
  EXPECT_EQ(glyphs[4].box, (TRect{70, 110, 80, 170}));
  EXPECT_EQ(glyphs[4].line, 1);
  EXPECT_EQ(glyphs[6].box, (TRect{20, 205, 36, 211}));
  EXPECT_EQ(glyphs[6].line, 2);
  EXPECT_EQ(glyphs[7].line, 2);
  EXPECT_EQ(glyphs[8].box, (TRect{20, 255, 30, 315}));
  EXPECT_EQ(glyphs[8].line, 3);
}

TEST(SegmentCharacters, EmptyAndDustOnlyPages) {
  EXPECT_TRUE(SegmentCharacters(MonoBitmap(50, 50)).empty());
  EXPECT_TRUE(SegmentCharacters(MonoBitmap()).empty());
  MonoBitmap one(50, 50);
  one.setPixel(10, 10, true);
  // A lone pixel is its own median: nothing to compare it with, so it stays.
  EXPECT_EQ(SegmentCharacters(one).size(), 1u);
}

}  // namespace
}  // namespace zor
