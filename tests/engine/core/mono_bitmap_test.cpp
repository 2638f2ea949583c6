/*
 * Checks MonoBitmap, which packs 64 pixels to a word, mostly at sizes and positions around word
 * edges, where masks and shifts go wrong first. Fast operations on spans, crops and whole bitmaps
 * are compared with the same result read or written one pixel at a time. paddingClear is asked
 * after them as well, because stray bits past the width do not show up through isBlack.
 */
#include "engine/core/mono_bitmap.h"

#include <gtest/gtest.h>

#include <random>

namespace zor {
namespace {

// Bits past the width in each row's last word; word scans rely on them being 0.
bool paddingClear(const MonoBitmap& bm) {
  // Width 65 leaves rest 1, so the mask covers bits 1 to 63 of the last word. With rest 0 the mask
  // would cover the whole word and take real pixels for padding, hence the early return.
  const int rest = bm.width() % 64;
  if (rest == 0) return true;
  const MonoBitmap::Word pad = ~MonoBitmap::Word(0) << rest;
  for (int y = 0; y < bm.height(); ++y)
    if (bm.row(y)[bm.wordsPerRow() - 1] & pad) return false;
  return true;
}

// The same bitmap built with single-pixel writes only.
MonoBitmap pixelwiseSpan(MonoBitmap bm, int y, int x1, int x2, bool black) {
  // Relies on setPixel ignoring positions outside the bitmap, which clips the span. With x1 >= x2
  // nothing is drawn.
  for (int x = x1; x < x2; ++x) bm.setPixel(x, y, black);
  return bm;
}

const int kWidths[] = {1, 2, 63, 64, 65, 127, 128, 129, 190};

TEST(MonoBitmap, FillAndInvertKeepPaddingClear) {
  for (int w : kWidths) {
    MonoBitmap bm(w, 3);
    bm.fill(true);
    EXPECT_TRUE(paddingClear(bm)) << w;
    EXPECT_EQ(bm.countBlack(), std::size_t(w) * 3) << w;
    // Complementing whole words would turn the padding bits to 1, and a scan by words would then
    // report ink in a white bitmap.
    bm.invert();
    EXPECT_TRUE(paddingClear(bm)) << w;
    EXPECT_FALSE(bm.hasInk()) << w;
    bm.invert();
    EXPECT_TRUE(paddingClear(bm)) << w;
    EXPECT_EQ(bm.countBlack(), std::size_t(w) * 3) << w;
  }
}

TEST(MonoBitmap, FillSpanMatchesPixelWritesAtWordEdges) {
  std::mt19937 rng(17);
  for (int w : kWidths) {
    MonoBitmap base(w, 2);
    // Row 1 starts with a mixed pattern so that both black and white spans change something; row 0
    // stays white and shows a span that lands in the wrong row.
    for (int x = 0; x < w; x += 3) base.setPixel(x, 1, true);
    const int edges[] = {-5, 0, 1, 62, 63, 64, 65, 127, 128, 129, w - 1, w, w + 7};
    for (int x1 : edges)
      for (int x2 : edges)
        for (bool black : {true, false}) {
          MonoBitmap got = base;
          got.fillSpan(1, x1, x2, black);
          EXPECT_EQ(got, pixelwiseSpan(base, 1, x1, x2, black)) << w << ": " << x1 << ".." << x2;
          EXPECT_TRUE(paddingClear(got));
        }
  }
  MonoBitmap bm(10, 2);
  const MonoBitmap before = bm;
  bm.fillSpan(-1, 0, 10, true);
  bm.fillSpan(2, 0, 10, true);
  EXPECT_EQ(bm, before);
}

TEST(MonoBitmap, CropAcrossEdgesReadsOutsideAsWhite) {
  std::mt19937 rng(3);
  MonoBitmap src(150, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 150; ++x)
      if (rng() % 3 == 0) src.setPixel(x, y, true);
  std::uniform_int_distribution<int> cx(-90, 240), cy(-20, 60);
  for (int rep = 0; rep < 300; ++rep) {
    int l = cx(rng), r = cx(rng), t = cy(rng), b = cy(rng);
    const MonoBitmap out = src.crop(l, t, r, b);
    // The right and bottom edges are exclusive, so equal or reversed edges give an empty bitmap.
    if (r <= l || b <= t) {
      EXPECT_TRUE(out.empty());
      continue;
    }
    ASSERT_EQ(out.width(), r - l);
    ASSERT_EQ(out.height(), b - t);
    EXPECT_TRUE(paddingClear(out));
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x)
        ASSERT_EQ(out.isBlack(x, y), src.isBlack(l + x, t + y))
            << "crop " << l << "," << t << " pixel " << x << "," << y;
  }
}

TEST(MonoBitmap, OutsideReadsWhiteAndWritesAreIgnored) {
  MonoBitmap bm(65, 4);
  bm.fill(true);
  const MonoBitmap before = bm;
  // A row of width 65 takes two words, or 128 bits, so an unchecked x of 65 would hit the padding
  // and 128 would run past the row.
  const std::pair<int, int> outside[] = {{-1, 0}, {65, 0}, {0, -1}, {0, 4}, {64 + 64, 1}, {-64, 2}};
  for (auto [x, y] : outside) {
    EXPECT_FALSE(bm.isBlack(x, y)) << x << "," << y;
    bm.setPixel(x, y, false);
  }
  EXPECT_EQ(bm, before);
  EXPECT_TRUE(bm.isBlack(64, 3));
}

TEST(MonoBitmap, DegenerateSizesAreEmpty) {
  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 4}, {4, -3}}) {
    const MonoBitmap bm(w, h);
    EXPECT_TRUE(bm.empty());
    // One size of zero or less makes both sizes 0.
    EXPECT_EQ(bm.width(), 0);
    EXPECT_EQ(bm.height(), 0);
    EXPECT_FALSE(bm.isBlack(0, 0));
  }
}

TEST(MonoBitmap, ResizeClearsToWhite) {
  MonoBitmap bm(30, 30);
  bm.fill(true);
  bm.resize(70, 2);
  EXPECT_EQ(bm.width(), 70);
  EXPECT_EQ(bm.wordsPerRow(), 2);
  EXPECT_FALSE(bm.hasInk());
}

}  // namespace
}  // namespace zor
