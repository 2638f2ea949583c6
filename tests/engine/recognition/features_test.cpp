#include "engine/recognition/features.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace zor {
namespace {

// ---------------------------------------------------------------------------
// Plain references, written straight from the definitions, one pixel at a time.

bool refBlack(const MonoBitmap& bm, long long x, long long y) {
  if (x < 0 || y < 0 || x >= bm.width() || y >= bm.height()) return false;
  return bm.isBlack(int(x), int(y));
}

bool refColumnHasInk(const MonoBitmap& bm, long long x, long long y1, long long y2) {
  for (long long y = y1; y <= y2; ++y)
    if (refBlack(bm, x, y)) return true;
  return false;
}
bool refRowHasInk(const MonoBitmap& bm, long long y, long long x1, long long x2) {
  for (long long x = x1; x <= x2; ++x)
    if (refBlack(bm, x, y)) return true;
  return false;
}

// The four edge loops exactly as written; only for boxes of modest extent.
TRect refFindInkBox(const MonoBitmap& bm, TRect b) {
  while (b.Left < b.Right) {
    if (refColumnHasInk(bm, b.Left, b.Top, b.Bottom)) break;
    ++b.Left;
  }
  while (b.Top <= b.Bottom) {
    if (refRowHasInk(bm, b.Top, b.Left, b.Right)) break;
    ++b.Top;
  }
  while (b.Top <= b.Bottom) {
    if (refRowHasInk(bm, b.Bottom, b.Left, b.Right)) break;
    --b.Bottom;
  }
  while (b.Left <= b.Right) {
    if (refColumnHasInk(bm, b.Right, b.Top, b.Bottom)) break;
    --b.Right;
  }
  return b;
}

// N(size * i / 512) through the floating-point unit's round-to-nearest-even,
// independent of the integer arithmetic under test (exact: the quotient is a
// multiple of 1/512 well inside double precision).
long long refSample(long long origin, long long size, int i) {
  return origin + static_cast<long long>(std::nearbyint(double(size) * i / 512.0));
}

TFeatureCounts refCountCells(const MonoBitmap& bm, const TRect& box) {
  const long long w = (long long)box.Right - box.Left + 1;
  const long long h = (long long)box.Bottom - box.Top + 1;
  TFeatureCounts out{};
  for (int r = 0; r < 8; ++r)
    for (int q = 0; q < 8; ++q) {
      int black = 0, white = 0;
      for (int ix = 63 * q; ix <= 63 * (q + 1); ++ix)
        for (int iy = 63 * r; iy <= 63 * (r + 1); ++iy) {
          if (refBlack(bm, refSample(box.Left, w, ix), refSample(box.Top, h, iy)))
            ++black;
          else
            ++white;
        }
      out[r * 8 + q] = {std::int16_t(black), std::int16_t(white)};
    }
  return out;
}

// ---------------------------------------------------------------------------
// Shapes: glyph-like strokes and blobs plus speckle, on any size.

void drawDisc(MonoBitmap& bm, double cx, double cy, double rad, bool black) {
  for (int y = int(cy - rad) - 1; y <= int(cy + rad) + 1; ++y)
    for (int x = int(cx - rad) - 1; x <= int(cx + rad) + 1; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= rad * rad) bm.setPixel(x, y, black);
}

MonoBitmap randomShape(std::mt19937& rng, int w, int h) {
  MonoBitmap bm(w, h);
  std::uniform_real_distribution<double> ux(0, w), uy(0, h), u01(0, 1);
  const int kind = int(rng() % 4);
  if (kind == 0) {  // speckle of random density
    const double p = u01(rng);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (u01(rng) < p) bm.setPixel(x, y, true);
  } else {  // strokes of discs, some of them erased again to make counters
    const int strokes = 1 + int(rng() % 4);
    const double pen = 1 + u01(rng) * std::max(1, std::min(w, h)) / 6.0;
    for (int s = 0; s < strokes; ++s) {
      double x0 = ux(rng), y0 = uy(rng), x1 = ux(rng), y1 = uy(rng);
      for (int t = 0; t <= 40; ++t)
        drawDisc(bm, x0 + (x1 - x0) * t / 40, y0 + (y1 - y0) * t / 40, pen, true);
    }
    if (kind == 2) drawDisc(bm, ux(rng), uy(rng), pen, false);
    if (kind == 3)
      for (int n = 0; n < 20; ++n) bm.setPixel(int(ux(rng)), int(uy(rng)), true);
  }
  return bm;
}

// A box of side w x h whose left/top lie anywhere from well before the bitmap
// to well after it, so every side gets its turn outside.
TRect randomBox(std::mt19937& rng, const MonoBitmap& bm, int w, int h) {
  std::uniform_int_distribution<int> lx(-w - 3, bm.width() + 3), ly(-h - 3, bm.height() + 3);
  const int left = lx(rng), top = ly(rng);
  return {left, top, left + w - 1, top + h - 1};
}

std::string show(const TRect& r) {
  return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
         std::to_string(r.Right) + "," + std::to_string(r.Bottom) + ")";
}

// ---------------------------------------------------------------------------
// FindInkBox

TEST(FindInkBox, MatchesEdgeLoopsOnRandomShapesAndBoxes) {
  std::mt19937 rng(1234);
  const int widths[] = {1, 2, 5, 63, 64, 65, 127, 128, 129, 200};
  for (int w : widths)
    for (int rep = 0; rep < 12; ++rep) {
      const int h = 1 + int(rng() % 90);
      MonoBitmap bm = randomShape(rng, w, h);
      if (rep % 4 == 0) bm = MonoBitmap(w, h);  // no ink at all
      std::vector<TRect> boxes = {{0, 0, w, h}, {0, 0, w - 1, h - 1}, {-7, -9, w + 70, h + 5}};
      std::uniform_int_distribution<int> cx(-70, w + 70), cy(-10, h + 10);
      for (int k = 0; k < 30; ++k) boxes.push_back({cx(rng), cy(rng), cx(rng), cy(rng)});
      for (const TRect& start : boxes) {
        TRect got = start;
        FindInkBox(bm, got);
        EXPECT_EQ(got, refFindInkBox(bm, start))
            << "bitmap " << w << "x" << h << " start " << show(start) << " got " << show(got);
      }
    }
}

TEST(FindInkBox, WholeBitmapGivesExtremeInkRowsAndColumns) {
  std::mt19937 rng(77);
  for (int rep = 0; rep < 40; ++rep) {
    const int w = 1 + int(rng() % 300), h = 1 + int(rng() % 120);
    const MonoBitmap bm = randomShape(rng, w, h);
    if (!bm.hasInk()) continue;
    int minX = w, maxX = -1, minY = h, maxY = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (bm.isBlack(x, y)) {
          minX = std::min(minX, x), maxX = std::max(maxX, x);
          minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    TRect box{0, 0, w, h};
    FindInkBox(bm, box);
    EXPECT_EQ(box, (TRect{minX, minY, maxX, maxY}));
  }
}

TEST(FindInkBox, NoInkGivesEmptyBoxAsTheLoopsLeaveIt) {
  for (auto [w, h] : {std::pair{1, 1}, {64, 3}, {65, 70}, {300, 2}}) {
    const MonoBitmap bm(w, h);
    TRect box{0, 0, w, h};
    FindInkBox(bm, box);
    EXPECT_TRUE(box.isEmptyBox());
    EXPECT_EQ(box, refFindInkBox(bm, TRect{0, 0, w, h}));
  }
  // An empty (0 x 0) bitmap reads white everywhere.
  TRect box{0, 0, 0, 0};
  FindInkBox(MonoBitmap(), box);
  EXPECT_EQ(box, refFindInkBox(MonoBitmap(), TRect{0, 0, 0, 0}));
}

TEST(FindInkBox, FarOutsideCoordinatesDoNotOverflow) {
  MonoBitmap bm(10, 10);
  bm.setPixel(4, 6, true);
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  TRect box{kMin, kMin, kMax, kMax};
  FindInkBox(bm, box);
  EXPECT_EQ(box, (TRect{4, 6, 4, 6}));
}

// ---------------------------------------------------------------------------
// SquareBox

TEST(SquareBox, WidensTheShorterSideByHalfTheDifference) {
  struct Case {
    TRect in, out;
  } cases[] = {
      {{5, 0, 5, 10}, {0, 0, 10, 10}},        // 1 x 11 bar: d = 5 each side
      {{0, 0, 99, 59}, {0, -20, 99, 79}},     // 100 x 60: h grows to 99
      {{0, 0, 10, 3}, {0, -3, 10, 6}},        // odd difference: one pixel short
      {{2, 3, 2, 3}, {2, 3, 2, 3}},           // single pixel stays empty
      {{1, 1, 8, 8}, {1, 1, 8, 8}},           // already square
      {{10, 0, 12, 9}, {7, 0, 15, 9}},        // 3 x 10: d = 3
      {{50, 51, 49, 50}, {50, 51, 49, 50}},   // inverted empty box from an inkless scan
  };
  for (const Case& c : cases) {
    TRect b = c.in;
    SquareBox(b);
    EXPECT_EQ(b, c.out) << show(c.in) << " -> " << show(b);
  }
}

// ---------------------------------------------------------------------------
// CountCells

TEST(CountCells, MatchesPlainSamplingOnRandomShapesAndBoxes) {
  std::mt19937 rng(2024);
  struct Size {
    int w, h;
  };
  std::vector<Size> sizes = {{1, 1}, {1, 3},  {2, 2},    {3, 1},     {2, 7},    {3, 3},
                             {7, 2}, {100, 100}, {512, 512}, {2000, 2000}, {511, 513}, {64, 65}};
  std::uniform_int_distribution<int> side(4, 700);
  for (int k = 0; k < 30; ++k) sizes.push_back({side(rng), side(rng)});
  for (const Size& s : sizes)
    for (int rep = 0; rep < 3; ++rep) {
      // Bitmaps of about the box's size, so the box reaches outside often.
      const int bw = std::max(1, s.w + int(rng() % 40) - 20);
      const int bh = std::max(1, s.h + int(rng() % 40) - 20);
      const MonoBitmap bm = randomShape(rng, bw, bh);
      TRect box = rep == 0 ? TRect{0, 0, s.w - 1, s.h - 1} : randomBox(rng, bm, s.w, s.h);
      EXPECT_EQ(CountCells(bm, box), refCountCells(bm, box))
          << "bitmap " << bw << "x" << bh << " box " << show(box);
    }
}

// The counting takes a box's sample columns a row at a time, in one pass
// or two depending on how many 64-pixel words the box spans: boxes on both
// sides of 8 and 16 words, at offsets within a word, count as the plain
// definition does.
TEST(CountCells, BoxesSpanningManyWordsOfARow) {
  std::mt19937 rng(77);
  const MonoBitmap bm = randomShape(rng, 1200, 620);
  struct Case {
    int left, width;
  };
  const Case cases[] = {{0, 448}, {1, 449}, {63, 450}, {64, 512}, {5, 511}, {60, 513},
                        {0, 575}, {33, 577}, {0, 960}, {1, 1024}, {63, 1025}, {70, 1088}, {100, 1100}};
  for (const Case& c : cases) {
    const TRect box{c.left, 600 - c.width / 2, c.left + c.width - 1, 600 + c.width / 2 - 1};
    EXPECT_EQ(CountCells(bm, box), refCountCells(bm, box)) << show(box);
  }
}

TEST(CountCells, BoxesOverhangingEachSide) {
  std::mt19937 rng(5);
  const MonoBitmap bm = randomShape(rng, 150, 130);
  const TRect boxes[] = {
      {-60, 10, 89, 159},  {70, 10, 219, 159}, {10, -70, 159, 79}, {10, 60, 159, 209},
      {-40, -40, 169, 169}, {-500, -500, -2, -2}, {151, 131, 400, 400}, {-3, -3, -1, -1},
  };
  for (const TRect& box : boxes) EXPECT_EQ(CountCells(bm, box), refCountCells(bm, box)) << show(box);
}

TEST(CountCells, EveryCellHas4096SamplePoints) {
  std::mt19937 rng(9);
  for (int rep = 0; rep < 10; ++rep) {
    const MonoBitmap bm = randomShape(rng, 90, 90);
    const TFeatureCounts c = CountCells(bm, randomBox(rng, bm, 1 + int(rng() % 120), 1 + int(rng() % 120)));
    for (const TCellCount& cell : c) {
      EXPECT_EQ(cell.Black + cell.White, 4096);
      EXPECT_GE(cell.Black, 0);
    }
  }
}

// Inverted boxes never come from the pipeline, but must not read out of bounds.
TEST(CountCells, InvertedBoxesAreCountedLikeThePlainDefinition) {
  std::mt19937 rng(31);
  const MonoBitmap bm = randomShape(rng, 80, 80);
  const TRect boxes[] = {{40, 40, 10, 10}, {70, 5, 3, 60}, {5, 70, 60, 3}, {79, 79, -300, -300}};
  for (const TRect& box : boxes) EXPECT_EQ(CountCells(bm, box), refCountCells(bm, box)) << show(box);
}

// Black sample points per cell column when only pixel column x is black,
// over a box 512 high so every sample row is a distinct pixel row.
std::vector<int> columnProfile(int boxWidth, int inkColumn) {
  const int left = 20, top = 3;
  MonoBitmap bm(left + boxWidth + 10, top + 512);
  bm.fillRect(left + inkColumn, top, left + inkColumn + 1, top + 512, true);
  const TFeatureCounts c = CountCells(bm, TRect{left, top, left + boxWidth - 1, top + 511});
  std::vector<int> perColumn(8);
  for (int q = 0; q < 8; ++q) {
    // Each cell row has its 64 sample rows on black, so divide them out.
    for (int r = 0; r < 8; ++r) EXPECT_EQ(c[r * 8 + q].Black, c[q].Black);
    perColumn[q] = c[q].Black / 64;
  }
  return perColumn;
}

TEST(CountCells, Width512MapsSamplePositionsOneToOne) {
  // Position k lands in the cell columns whose range 63q .. 63q + 63 holds
  // it; 505 .. 511 lie outside every cell.
  for (int k : {0, 1, 62, 63, 64, 125, 126, 300, 441, 504, 505, 511}) {
    const std::vector<int> got = columnProfile(512, k);
    for (int q = 0; q < 8; ++q) {
      const bool inCell = 63 * q <= k && k <= 63 * (q + 1);
      EXPECT_EQ(got[q], inCell ? 1 : 0) << "position " << k << " cell column " << q;
    }
  }
}

TEST(CountCells, Width2RoundsHalvesToEven) {
  // Position i samples x = Left + N(i / 256): 0.5 (i = 128) goes to 0 and
  // 1.5 (i = 384) to 2, one pixel right of the box.
  // Cell column 2 covers 126 .. 189: 126, 127, 128 on Left + 0, the rest on Left + 1.
  EXPECT_EQ(columnProfile(2, 0)[2], 3);
  EXPECT_EQ(columnProfile(2, 1)[2], 61);
  // Cell column 6 covers 378 .. 441: 378 .. 383 on Left + 1, 384 .. 441 on Left + 2.
  EXPECT_EQ(columnProfile(2, 1)[6], 6);
  EXPECT_EQ(columnProfile(2, 2)[6], 58);
  EXPECT_EQ(columnProfile(2, 2)[7], 64);
}

TEST(CountCells, SolidSquareIsFullInCellsInsideTheBitmap) {
  // A 100 x 60 solid block: the squared box overhangs 20 rows above and below.
  MonoBitmap bm(100, 60);
  bm.fill(true);
  TRect box{0, 0, 100, 60};
  FindInkBox(bm, box);
  SquareBox(box);
  ASSERT_EQ(box, (TRect{0, -20, 99, 79}));
  const TFeatureVector v = CountsToFeatures(CountCells(bm, box));
  for (int r = 0; r < 8; ++r) {
    // Sample rows of cell row r lie at Top + N(100 * iy / 512).
    const long long y1 = refSample(box.Top, 100, 63 * r), y2 = refSample(box.Top, 100, 63 * r + 63);
    const bool inside = y1 >= 0 && y2 < 60, outside = y2 < 0 || y1 >= 60;
    for (int q = 0; q < 8; ++q) {
      if (inside) {
        EXPECT_EQ(v[r * 8 + q], 1.0f) << r;
      }
      if (outside) {
        EXPECT_EQ(v[r * 8 + q], 0.0f) << r;
      }
      if (!inside && !outside) {
        EXPECT_GT(v[r * 8 + q], 0.0f);
        EXPECT_LT(v[r * 8 + q], 1.0f);
      }
    }
  }
}

// Bits past the width must not count, whatever a writer left in them.
TEST(CountCells, IgnoresStrayPaddingBits) {
  std::mt19937 rng(8);
  MonoBitmap bm = randomShape(rng, 70, 70);
  const TRect box{30, 30, 129, 129};  // reaches past the right edge
  const TFeatureCounts clean = CountCells(bm, box);
  TRect ink{0, 0, 70, 70};
  FindInkBox(bm, ink);
  for (int y = 0; y < bm.height(); ++y) bm.row(y)[1] |= ~MonoBitmap::Word(0) << 6;
  EXPECT_EQ(CountCells(bm, box), clean);
  TRect dirty{0, 0, 70, 70};
  FindInkBox(bm, dirty);
  EXPECT_EQ(dirty, ink);
}

// ---------------------------------------------------------------------------
// CellValue, CountsToFeatures and the stored forms

TEST(CellValue, FractionsAndMarkers) {
  struct Case {
    std::int16_t black, white;
    float value;
  } cases[] = {
      {0, 0, -1.0f},        {4096, 0, 1.0f},      {1024, 3072, 0.25f}, {0, 4096, 0.0f},
      {2048, 2048, 0.5f},   {-5, 5, -1.0f},       // sums to 0: marker
      {16384, 16384, -0.5f},                       // 32768 wraps to -32768
      {32767, 1, -32767.0f / 32768.0f},            // wraps to -32768
      {-32768, -32768, -1.0f},                     // -65536 wraps to 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(CellValue(c.black, c.white), c.value) << c.black << "/" << c.white;
  // Single precision: 1/3 as a float, not the double rounded afterwards.
  EXPECT_EQ(CellValue(1, 2), 1.0f / 3.0f);
}

TEST(CountsToFeatures, ComputedCountsGiveInkFractions) {
  std::mt19937 rng(3);
  const MonoBitmap bm = randomShape(rng, 120, 120);
  const TFeatureCounts c = CountCells(bm, TRect{0, 0, 119, 119});
  const TFeatureVector v = CountsToFeatures(c);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(v[i], float(c[i].Black) / 4096.0f) << i;
}

TEST(PatternRecords, LittleEndianLayout) {
  TFeatureCounts c{};
  c[0] = {0x1234, -2};
  c[63] = {4096, 0};
  const PatternRecord rc = EncodeCounts(c);
  const std::uint8_t head[] = {0x34, 0x12, 0xFE, 0xFF};
  const std::uint8_t tail[] = {0x00, 0x10, 0x00, 0x00};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rc[i], head[i]) << i;
    EXPECT_EQ(rc[252 + i], tail[i]) << i;
  }
  for (int i = 4; i < 252; ++i) EXPECT_EQ(rc[i], 0) << i;

  TFeatureVector v{};
  v[0] = 1.0f;
  v[1] = 0.25f;
  v[63] = -1.0f;
  const PatternRecord rv = EncodeFeatures(v);
  const std::uint8_t one[] = {0, 0, 0x80, 0x3F}, quarter[] = {0, 0, 0x80, 0x3E}, minus[] = {0, 0, 0x80, 0xBF};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rv[i], one[i]);
    EXPECT_EQ(rv[4 + i], quarter[i]);
    EXPECT_EQ(rv[252 + i], minus[i]);
  }
}

TEST(PatternRecords, RoundTripsBitForBit) {
  std::mt19937 rng(42);
  for (int rep = 0; rep < 20; ++rep) {
    TFeatureCounts c;
    TFeatureVector v;
    for (int i = 0; i < 64; ++i) {
      c[i] = {std::int16_t(rng()), std::int16_t(rng())};
      v[i] = std::bit_cast<float>(std::uint32_t(rng()));  // NaNs and all
    }
    EXPECT_EQ(DecodeCounts(EncodeCounts(c).data()), c);
    const TFeatureVector back = DecodeFeatures(EncodeFeatures(v).data());
    for (int i = 0; i < 64; ++i)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(back[i]), std::bit_cast<std::uint32_t>(v[i]));
  }
}

TEST(PatternRecords, CountsFormAndValuesFormAgree) {
  std::mt19937 rng(11);
  for (int rep = 0; rep < 5; ++rep) {
    const MonoBitmap bm = randomShape(rng, 200, 160);
    const InkFeatures f = ComputeInkFeatures(bm);
    if (!f.hasCounts) continue;
    const PatternRecord counts = EncodeCounts(f.counts);
    const PatternRecord values = EncodeFeatures(CountsToFeatures(f.counts));
    EXPECT_EQ(CountsToFeatures(DecodeCounts(counts.data())), DecodeFeatures(values.data()));
  }
}

// ---------------------------------------------------------------------------
// The pipeline

TEST(ComputeInkFeatures, ShapesAtTheEdgeOfEmptiness) {
  MonoBitmap dot(20, 20);
  dot.setPixel(7, 9, true);
  const InkFeatures a = ComputeInkFeatures(dot);
  EXPECT_EQ(a.box, (TRect{7, 9, 7, 9}));
  EXPECT_FALSE(a.hasCounts);

  MonoBitmap bar(30, 30);
  bar.fillRect(12, 4, 13, 15, true);  // 1 wide, 11 high
  const InkFeatures b = ComputeInkFeatures(bar);
  EXPECT_EQ(b.box, (TRect{7, 4, 17, 14}));
  ASSERT_TRUE(b.hasCounts);
  EXPECT_EQ(b.counts, refCountCells(bar, b.box));

  const InkFeatures none = ComputeInkFeatures(MonoBitmap(40, 30));
  EXPECT_TRUE(none.box.isEmptyBox());
  EXPECT_FALSE(none.hasCounts);
}

TEST(ComputeInkFeatures, SquaresTheInkBoxAndCountsIt) {
  std::mt19937 rng(99);
  for (int rep = 0; rep < 8; ++rep) {
    const MonoBitmap bm = randomShape(rng, 60 + int(rng() % 200), 60 + int(rng() % 200));
    const InkFeatures f = ComputeInkFeatures(bm);
    TRect expect = refFindInkBox(bm, TRect{0, 0, bm.width(), bm.height()});
    SquareBox(expect);
    EXPECT_EQ(f.box, expect);
    ASSERT_EQ(f.hasCounts, !expect.isEmptyBox());
    const int w = f.box.Right - f.box.Left, h = f.box.Bottom - f.box.Top;
    EXPECT_LE(std::abs(w - h), 1);
    if (f.hasCounts) {
      EXPECT_EQ(f.counts, refCountCells(bm, f.box));
    }
  }
}

}  // namespace
}  // namespace zor
