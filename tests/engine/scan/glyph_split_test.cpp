#include "engine/scan/glyph_split.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/core/picture.h"
#include "engine/scan/ink_pieces.h"
#include "engine/scan/wand.h"

namespace zor {
namespace {

TSegmentedGlyph GlyphOf(const MonoBitmap& page) {
  std::vector<TInkSpan> spans;
  for (int y = 0; y < page.height(); ++y) AppendRowRuns(page, y, spans);
  return GlyphFromSpans(std::move(spans), 2);
}

// Two letters touching at one point of their height.
TEST(SplitGlyph, CutsWhereTheLeastInkCrosses) {
  MonoBitmap page(100, 60);
  page.fillRect(10, 10, 40, 50, true);   // an "o" ...
  page.fillRect(18, 18, 32, 42, false);
  page.fillRect(40, 30, 44, 33, true);   // ... touching by a short bridge ...
  page.fillRect(44, 10, 52, 50, true);   // ... an "l" ...
  page.fillRect(52, 10, 80, 14, true);   // ... and the bar of a "T"
  page.fillRect(62, 14, 70, 50, true);
  const TSegmentedGlyph glyph = GlyphOf(page);
  ASSERT_EQ(glyph.seeds.size(), 1u);

  const std::vector<double> widths = {1.0, 0.3, 0.9};
  const TGlyphCuts cuts = FindGlyphCuts(glyph, 3, widths);
  ASSERT_TRUE(cuts.possible);
  ASSERT_EQ(cuts.columns.size(), 2u);
  EXPECT_GE(cuts.columns[0], 41);  // through the bridge, 3 rows of ink
  EXPECT_LE(cuts.columns[0], 44);
  EXPECT_GE(cuts.columns[1], 52);  // where the bar leaves the l
  EXPECT_LE(cuts.columns[1], 53);

  const auto parts = SplitGlyph(glyph, 3, widths);
  ASSERT_EQ(parts.size(), 3u);
  std::set<std::pair<int, int>> seen;
  long long total = 0;
  for (const auto& p : parts) {
    EXPECT_TRUE(p.cut);
    EXPECT_EQ(p.line, 2);
    total += p.pixels;
    for (const auto& s : p.spans)
      for (int x = s.x1; x < s.x2; ++x) EXPECT_TRUE(seen.insert({x, s.y}).second);
    for (const auto& s : p.seeds) EXPECT_TRUE(page.isBlack(s.x, s.y));
  }
  EXPECT_EQ(total, glyph.pixels);
  EXPECT_EQ(parts[0].box.Left, 10);
  EXPECT_EQ(parts[2].box, (TRect{cuts.columns[1], 10, 80, 50}));
  // Its ink, not what a click would take.
  EXPECT_EQ(GlyphRegion(parts[2]).pixelCount(), (unsigned long long)parts[2].pixels);
  Picture picture(page);
  EXPECT_GT(WandRegion(picture, parts[2].seeds[0].x, parts[2].seeds[0].y)->pixelCount(),
            (unsigned long long)parts[2].pixels);
}

TEST(SplitGlyph, ExpectedWidthsMoveTheCut) {
  // A bar of even thickness: only the expected widths can place the cut.
  MonoBitmap page(120, 20);
  page.fillRect(10, 5, 110, 10, true);
  const TSegmentedGlyph glyph = GlyphOf(page);
  struct Case {
    std::vector<double> widths;
    int column;
  };
  for (const Case& c : {Case{{}, 60}, Case{{1, 1}, 60}, Case{{1, 3}, 35}, Case{{3, 1}, 85}}) {
    const TGlyphCuts cuts = FindGlyphCuts(glyph, 2, c.widths);
    ASSERT_TRUE(cuts.possible);
    EXPECT_EQ(cuts.columns, (std::vector<int>{c.column})) << c.widths.size();
  }
}

TEST(SplitGlyph, TouchingAtACornerCutsForOneRow) {
  MonoBitmap page(60, 40);
  page.fillRect(10, 5, 25, 20, true);
  page.fillRect(25, 20, 40, 35, true);
  const TSegmentedGlyph glyph = GlyphOf(page);
  const TGlyphCuts cuts = FindGlyphCuts(glyph, 2);
  ASSERT_TRUE(cuts.possible);
  EXPECT_EQ(cuts.columns, (std::vector<int>{25}));
  // One row of crossing in a glyph of 15-pixel strokes, at the expected place.
  EXPECT_NEAR(cuts.cost, 1.0 / 15, 1e-9);
  const auto parts = SplitGlyph(glyph, 2);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].box, (TRect{10, 5, 25, 20}));
  EXPECT_EQ(parts[1].box, (TRect{25, 20, 40, 35}));
}

TEST(SplitGlyph, NotPossibleOrNotNeeded) {
  MonoBitmap page(40, 40);
  page.fillRect(10, 5, 13, 30, true);  // three columns of ink
  const TSegmentedGlyph glyph = GlyphOf(page);
  EXPECT_FALSE(FindGlyphCuts(glyph, 4).possible);
  EXPECT_TRUE(FindGlyphCuts(glyph, 3).possible);
  const auto whole = SplitGlyph(glyph, 4);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_FALSE(whole[0].cut);
  EXPECT_EQ(whole[0].box, glyph.box);
  EXPECT_EQ(SplitGlyph(glyph, 1).size(), 1u);
  EXPECT_EQ(FindGlyphCuts(glyph, 1).cost, 0);
  // Paper inside the box: every part must hold ink.
  MonoBitmap gapped(60, 20);
  gapped.fillRect(10, 5, 12, 15, true);
  gapped.fillRect(48, 5, 50, 15, true);
  const auto parts = SplitGlyph(GlyphOf(gapped), 2);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].box, (TRect{10, 5, 12, 15}));
  EXPECT_EQ(parts[1].box, (TRect{48, 5, 50, 15}));
}

}  // namespace
}  // namespace zor
