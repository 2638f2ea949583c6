#include "engine/scan/ink_pieces.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/core/picture.h"
#include "engine/scan/wand.h"

namespace zor {
namespace {

TEST(FindInkBlobs, PiecesTouchingAtACornerShareABlob) {
  MonoBitmap page(120, 40);
  page.fillRect(10, 5, 20, 15, true);   // two squares meeting only at a corner
  page.fillRect(20, 15, 30, 25, true);
  page.fillRect(50, 5, 60, 25, true);   // a bar one pixel of paper away from the next
  page.fillRect(61, 5, 71, 25, true);
  page.fillRect(90, 10, 118, 12, true); // across a word boundary of the rows
  const TInkBlobs ink = FindInkBlobs(page);
  ASSERT_EQ(ink.pieces.size(), 5u);
  ASSERT_EQ(ink.blobs.size(), 4u);
  EXPECT_EQ(ink.pieces[0].blob, ink.pieces[4].blob);  // the corner pair (pieces by first run)
  EXPECT_EQ(ink.blobBoxes[std::size_t(ink.pieces[0].blob)], (TRect{10, 5, 30, 25}));
  EXPECT_NE(ink.pieces[1].blob, ink.pieces[2].blob);
  std::set<std::pair<int, int>> seen;
  for (const TInkPiece& p : ink.pieces) {
    EXPECT_TRUE(page.isBlack(p.seed.x, p.seed.y));
    long long count = 0;
    for (const TInkSpan& s : p.spans)
      for (int x = s.x1; x < s.x2; ++x) {
        EXPECT_TRUE(seen.insert({x, s.y}).second);
        ++count;
      }
    EXPECT_EQ(count, p.pixels);
  }
  EXPECT_EQ(seen.size(), page.countBlack());
}

TEST(FindInkBlobs, DiagonalChainsOfSinglePixelsAreOneBlob) {
  // A one-pixel hairline at 45 degrees, as thin strokes come out of a threshold.
  MonoBitmap page(30, 30);
  for (int k = 0; k < 20; ++k) page.setPixel(5 + k, 5 + k, true);
  const TInkBlobs ink = FindInkBlobs(page);
  EXPECT_EQ(ink.pieces.size(), 20u);
  ASSERT_EQ(ink.blobs.size(), 1u);
  EXPECT_EQ(ink.blobBoxes[0], (TRect{5, 5, 25, 25}));
}

TEST(PiecesOfSpans, LargestFirstAndFourConnectedOnly) {
  const std::vector<TInkSpan> spans = {{0, 0, 2}, {1, 2, 3}, {1, 10, 20}, {2, 10, 20}, {0, 30, 31}};
  const auto pieces = PiecesOfSpans(spans);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0].pixels, 20);
  EXPECT_EQ(pieces[0].box, (TRect{10, 1, 20, 3}));
  // Ties keep the order of their first run.
  EXPECT_EQ(pieces[1].seed, (TPoint{0, 0}));
  EXPECT_EQ(pieces[2].seed, (TPoint{30, 0}));
  EXPECT_EQ(pieces[3].seed, (TPoint{2, 1}));
}

// Clicking every seed with the wand, adding, selects exactly the glyph's
// pixels: the contract callers of automatic marking rely on.
TEST(GlyphFromSpans, ClickingEverySeedSelectsTheGlyph) {
  MonoBitmap page(60, 40);
  page.fillRect(10, 10, 14, 30, true);  // a stem
  page.fillRect(14, 8, 20, 10, true);   // an arch meeting it at a corner only
  page.fillRect(20, 10, 24, 30, true);  // and the second stem, again at a corner
  page.fillRect(10, 2, 14, 6, true);    // a dot
  const TInkBlobs ink = FindInkBlobs(page);
  std::vector<TInkSpan> spans;
  for (const auto& p : ink.pieces) spans.insert(spans.end(), p.spans.begin(), p.spans.end());
  const TSegmentedGlyph g = GlyphFromSpans(spans, 3);
  EXPECT_EQ(g.line, 3);
  EXPECT_EQ(g.box, (TRect{10, 2, 24, 30}));
  EXPECT_EQ(g.pixels, (long long)page.countBlack());
  ASSERT_EQ(g.seeds.size(), 4u);
  EXPECT_FALSE(g.cut);
  Picture picture(page);
  TRegion clicked;
  for (const TPoint& s : g.seeds) {
    const auto r = WandRegion(picture, s.x, s.y);
    ASSERT_TRUE(r.has_value());
    clicked = clicked | *r;
  }
  EXPECT_EQ(clicked, GlyphRegion(g));
  EXPECT_EQ(clicked.pixelCount(), page.countBlack());
}

}  // namespace
}  // namespace zor
