#include "engine/scan/glyph_finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "engine/core/picture.h"
#include "engine/scan/ink_pieces.h"
#include "engine/scan/wand.h"
#include "glyph_test_page.h"

namespace zor {
namespace {

using testing_page::LetterPage;

// Every glyph's spans are black, inside its box and no pixel belongs to
// two glyphs; the lines list their glyphs in order.
void ExpectConsistent(const MonoBitmap& page, const TFoundGlyphs& found) {
  std::set<std::pair<int, int>> seen;
  for (const auto& g : found.glyphs) {
    long long count = 0;
    for (const auto& s : g.spans)
      for (int x = s.x1; x < s.x2; ++x) {
        EXPECT_TRUE(page.isBlack(x, s.y));
        EXPECT_TRUE(seen.insert({x, s.y}).second) << "pixel twice: " << x << "," << s.y;
        EXPECT_TRUE(x >= g.box.Left && x < g.box.Right && s.y >= g.box.Top && s.y < g.box.Bottom);
        ++count;
      }
    EXPECT_EQ(count, g.pixels);
  }
  int next = 0;
  for (std::size_t l = 0; l < found.lines.size(); ++l) {
    EXPECT_EQ(found.lines[l].firstGlyph, next);
    for (int k = 0; k < found.lines[l].glyphCount; ++k)
      EXPECT_EQ(found.glyphs[std::size_t(next + k)].line, int(l));
    next += found.lines[l].glyphCount;
  }
  EXPECT_EQ(next, int(found.glyphs.size()));
}

TEST(FindGlyphs, StrokesMeetingAtACornerAreOneGlyphAndEverySeedIsClicked) {
  LetterPage p;
  p.l(20, 100);
  p.n(40, 100);
  p.o(80, 100);
  p.n(120, 100);
  const TFoundGlyphs found = FindGlyphs(p.page);
  ExpectConsistent(p.page, found);
  ASSERT_EQ(found.glyphs.size(), 4u);
  const TSegmentedGlyph& n = found.glyphs[1];
  EXPECT_EQ(n.box, (TRect{40, 60, 72, 100}));
  ASSERT_EQ(n.seeds.size(), 3u);  // the wand takes one 4-connected piece per click
  Picture picture(p.page);
  TRegion clicked;
  for (const TPoint& s : n.seeds) clicked = clicked | *WandRegion(picture, s.x, s.y);
  EXPECT_EQ(clicked, GlyphRegion(n));
}

// A quote at the start of a line stands higher than every letter; it is
// still a mark of the line under it, also where the line has no letter
// reaching the ascender to chain it.
TEST(FindGlyphs, RaisedMarksStayInTheirLine) {
  LetterPage p;
  p.apostrophe(20, 100);  // an opening double quote: two ticks
  p.apostrophe(30, 100);
  p.o(45, 100);
  p.n(80, 100);
  p.apostrophe(117, 100);
  p.o(130, 100);
  p.l(165, 100);
  // The next line: x-height letters only, and an apostrophe.
  p.o(20, 200);
  p.n(55, 200);
  p.apostrophe(92, 200);
  p.o(105, 200);
  p.o(140, 200);
  const TFoundGlyphs found = FindGlyphs(p.page);
  ExpectConsistent(p.page, found);
  ASSERT_EQ(found.lines.size(), 2u);
  ASSERT_EQ(found.glyphs.size(), 11u);
  EXPECT_EQ(found.glyphs[0].box, (TRect{20, 40, 36, 56}));  // the two ticks are one quote
  EXPECT_EQ(found.glyphs[0].seeds.size(), 2u);
  EXPECT_EQ(found.glyphs[3].box, (TRect{117, 40, 123, 56}));
  EXPECT_EQ(found.glyphs[8].box, (TRect{92, 140, 98, 156}));
  EXPECT_EQ(found.glyphs[8].line, 1);
  // The second line's letters are all of one height; the first line,
  // which has an ascender, tells they are x-height letters.
  for (const auto& l : found.lines) EXPECT_NEAR(l.xHeight, 40, 1);
}

// Which marks join a letter, as a table: the ink drawn after an "l" and an
// "o" (which fix the line), the glyphs expected after them (box, pieces).
struct MarkCase {
  std::string name;
  void (*draw)(LetterPage&);
  std::vector<std::pair<TRect, std::size_t>> expected;
};

class MarksJoining : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarksJoining, AsALetterOrOnTheirOwn) {
  LetterPage p;
  p.l(20, 100);
  p.o(40, 100);
  GetParam().draw(p);
  const TFoundGlyphs found = FindGlyphs(p.page);
  ExpectConsistent(p.page, found);
  const auto& want = GetParam().expected;
  ASSERT_EQ(found.glyphs.size(), want.size() + 2);
  ASSERT_EQ(found.lines.size(), 1u);
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(found.glyphs[k + 2].box, want[k].first) << k;
    EXPECT_EQ(found.glyphs[k + 2].seeds.size(), want[k].second) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    FindGlyphs, MarksJoining,
    ::testing::Values(
        MarkCase{"DotOfI", [](LetterPage& p) { p.i(90, 100); }, {{{90, 44, 100, 100}, 2}}},
        MarkCase{"AccentOverO",
                 [](LetterPage& p) {
                   p.o(90, 100);
                   p.box(100, 46, 112, 54);
                 },
                 {{{90, 46, 120, 100}, 2}}},
        MarkCase{"ExclamationMark",
                 [](LetterPage& p) {
                   p.box(90, 40, 100, 86);
                   p.dot(90, 100);
                 },
                 {{{90, 40, 100, 100}, 2}}},
        MarkCase{"ColonDots",
                 [](LetterPage& p) {
                   p.dot(90, 100);
                   p.box(90, 62, 99, 71);
                 },
                 {{{90, 62, 99, 100}, 2}}},
        MarkCase{"CommaAndFullStopStayApart",
                 [](LetterPage& p) {
                   p.comma(72, 100);
                   p.o(90, 100);
                   p.dot(122, 100);
                 },
                 {{{72, 92, 80, 112}, 1}, {{90, 60, 120, 100}, 1}, {{122, 91, 131, 100}, 1}}},
        // An "r" whose flag overhangs a full stop: the stop is not its dot.
        MarkCase{"FullStopUnderAFlag",
                 [](LetterPage& p) {
                   p.box(90, 60, 98, 100);
                   p.box(98, 60, 116, 68);
                   p.dot(104, 100);
                 },
                 {{{90, 60, 116, 100}, 1}, {{104, 91, 113, 100}, 1}}},
        // A stem broken from its arch at a hairline joins it; an "o" kerned
        // under the bar of a "T" keeps clear of it and stays a letter.
        MarkCase{"BrokenStrokeJoins",
                 [](LetterPage& p) {
                   p.box(90, 60, 122, 66);
                   p.box(114, 67, 122, 100);
                 },
                 {{{90, 60, 122, 100}, 2}}},
        MarkCase{"KernedUnderABar",
                 [](LetterPage& p) {
                   p.box(90, 40, 140, 48);
                   p.box(111, 48, 119, 100);
                   p.o(120, 100);
                 },
                 {{{90, 40, 140, 100}, 1}, {{120, 60, 150, 100}, 1}}}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return info.param.name; });

TEST(FindGlyphs, LinesFollowATurnedBaseLine) {
  LetterPage p(1300, 300);
  // Letters along a base line falling 3 pixels per 100 across.
  for (int k = 0; k < 24; ++k) {
    const int x = 20 + 50 * k;
    const int base = 100 + int(std::lround(0.03 * x));
    if (k % 3 == 0) p.l(x, base);
    else p.o(x, base);
  }
  p.comma(1210, 100 + int(std::lround(0.03 * 1210)));
  for (int k = 0; k < 10; ++k) p.o(20 + 50 * k, 230);
  const TFoundGlyphs found = FindGlyphs(p.page);
  ExpectConsistent(p.page, found);
  ASSERT_EQ(found.lines.size(), 2u);
  EXPECT_EQ(found.lines[0].glyphCount, 25);
  EXPECT_NEAR(found.lines[0].slope, 0.03, 0.003);
  EXPECT_NEAR(found.lines[0].BaselineAt(600), 118, 1.5);
  EXPECT_NEAR(found.lines[0].xHeight, 40, 1.5);
  EXPECT_NEAR(found.lines[1].BaselineAt(300), 230, 1);
  // Letters all of one height next to a measured line take its x-height.
  EXPECT_NEAR(found.lines[1].xHeight, 40, 1.5);
}

TEST(FindGlyphs, ACommaHangingOverTheNextLineStaysInItsOwn) {
  LetterPage p;
  p.l(20, 100);
  p.o(40, 100);
  p.comma(75, 100);
  p.l(100, 100);
  p.l(72, 180);  // its ascender 8 pixels under the comma
  p.o(90, 180);
  // A row of dashes far from any line is a line of its own.
  p.box(20, 250, 36, 256);
  p.box(60, 250, 76, 256);
  const TFoundGlyphs found = FindGlyphs(p.page);
  ExpectConsistent(p.page, found);
  ASSERT_EQ(found.lines.size(), 3u);
  ASSERT_EQ(found.glyphs.size(), 8u);
  EXPECT_EQ(found.glyphs[2].box, (TRect{75, 92, 83, 112}));
  EXPECT_EQ(found.glyphs[2].line, 0);
  EXPECT_EQ(found.glyphs[4].box, (TRect{72, 120, 82, 180}));
  EXPECT_EQ(found.glyphs[6].line, 2);
  EXPECT_EQ(found.glyphs[7].line, 2);
}

TEST(FindGlyphs, EmptyAndDustOnlyPages) {
  EXPECT_TRUE(FindGlyphs(MonoBitmap(50, 50)).glyphs.empty());
  EXPECT_TRUE(FindGlyphs(MonoBitmap()).lines.empty());
  LetterPage p;
  p.o(40, 100);
  p.l(80, 100);
  p.page.setPixel(300, 300, true);  // dust far from the line
  p.page.setPixel(60, 50, true);    // dust within it
  const TFoundGlyphs found = FindGlyphs(p.page);
  EXPECT_EQ(found.glyphs.size(), 2u);
  EXPECT_EQ(found.lines.size(), 1u);
}

}  // namespace
}  // namespace zor
