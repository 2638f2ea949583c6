#include "engine/recognition/area_cells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/recognition/features.h"

namespace zor {
namespace {

using Shape = std::function<bool(double, double)>;  // inside at a point, box units 0..1

// A bitmap of side n with a margin, black where the shape holds at the
// pixel's centre; the shape fills the unit square scaled to n - 1 pixels.
MonoBitmap Draw(const Shape& inside, int n, int margin) {
  MonoBitmap bm(n + 2 * margin, n + 2 * margin);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (inside((x + 0.5) / n, (y + 0.5) / n)) bm.setPixel(x + margin, y + margin, true);
  return bm;
}

std::vector<float> AsCoverage(const MonoBitmap& bm) {
  std::vector<float> v(std::size_t(bm.width()) * bm.height(), 0.0f);
  for (int y = 0; y < bm.height(); ++y)
    for (int x = 0; x < bm.width(); ++x) v[std::size_t(y) * bm.width() + x] = bm.isBlack(x, y) ? 1.0f : 0.0f;
  return v;
}

const struct NamedShape {
  const char* name;
  Shape inside;
} kShapes[] = {
    {"ring", [](double x, double y) { const double d = std::hypot(x - 0.5, y - 0.5); return d < 0.5 && d > 0.3; }},
    {"bars", [](double x, double y) { return x < 0.2 || (y > 0.4 && y < 0.55) || x > 0.85; }},
    {"wedge", [](double x, double y) { return y > x * 0.9; }},
    {"full", [](double, double) { return true; }},
    {"corners", [](double x, double y) { return (x < 0.13) == (y < 0.13) && (x > 0.9 || x < 0.13); }},
};

// A box of 512 pixels: CountCells's sample i falls on pixel Left + i, so each
// cell's 64 x 64 points are its 64 x 64 pixels, each read once, and the areas
// of the same cells must hold exactly the same ink.
TEST(AreaCellValues, EqualsTheCountedCellsOnABoxOf512Pixels) {
  for (const NamedShape& s : kShapes) {
    SCOPED_TRACE(s.name);
    const MonoBitmap bm = Draw(s.inside, 512, 3);
    InkFeatures ink = ComputeInkFeatures(bm);
    ASSERT_TRUE(ink.hasCounts);
    ASSERT_EQ(ink.box.Right - ink.box.Left + 1, 512);
    const TFeatureVector counted = CountsToFeatures(ink.counts);
    const std::vector<float> cover = AsCoverage(bm);
    const TCoverageRaster raster{cover.data(), bm.width(), bm.height(), bm.width(), 0, 0};
    // Sample i of the box sits at the centre of pixel Left + i: the square
    // starts half a pixel in.
    const TFeatureVector area =
        AreaCellValues(raster, {ink.box.Left + 0.5, ink.box.Top + 0.5, double(ink.box.Right - ink.box.Left + 1)});
    for (int c = 0; c < 64; ++c) EXPECT_NEAR(area[std::size_t(c)], counted[std::size_t(c)], 1e-5) << "cell " << c;
  }
}

// At other sizes the points sample the same areas; smooth shapes agree
// closely, and ever more closely the larger the box.
TEST(AreaCellValues, ApproachesTheCountedCellsAtOtherSizes) {
  for (int n : {97, 301, 700}) {
    for (const NamedShape& s : kShapes) {
      SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(n));
      const MonoBitmap bm = Draw(s.inside, n, 2);
      const InkFeatures ink = ComputeInkFeatures(bm);
      ASSERT_TRUE(ink.hasCounts);
      const TFeatureVector counted = CountsToFeatures(ink.counts);
      const std::vector<float> cover = AsCoverage(bm);
      const TCoverageRaster raster{cover.data(), bm.width(), bm.height(), bm.width(), 0, 0};
      const TFeatureVector area = AreaCellValues(
          raster, {ink.box.Left + 0.5, ink.box.Top + 0.5, double(ink.box.Right - ink.box.Left + 1)});
      for (int c = 0; c < 64; ++c) EXPECT_NEAR(area[std::size_t(c)], counted[std::size_t(c)], 8.0 / n) << "cell " << c;
    }
  }
}

// One lit pixel shares its ink among the cells it overlaps, each by the part
// of it inside, over the cell's area.
TEST(AreaCellValues, EachPixelCountsByItsPartInTheCell) {
  const double side = 80;  // cells of 10 pixels
  const struct {
    int x, y;
  } pixels[] = {{3, 3}, {9, 4}, {9, 9}, {40, 71}, {78, 78}, {79, 20}};
  for (const auto& p : pixels) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    std::vector<float> cover(100 * 100, 0.0f);
    cover[std::size_t(p.y) * 100 + p.x] = 1.0f;
    const TCoverageRaster raster{cover.data(), 100, 100, 100, 0, 0};
    const TFeatureVector v = AreaCellValues(raster, {0, 0, side});
    auto overlap = [&](int at, int k) {
      return std::max(0.0, std::min<double>(at + 1, CellEnd(side, k)) - std::max<double>(at, CellStart(side, k)));
    };
    for (int r = 0; r < 8; ++r)
      for (int q = 0; q < 8; ++q)
        EXPECT_NEAR(v[std::size_t(r * 8 + q)], overlap(p.x, q) * overlap(p.y, r) / (side / 8 * side / 8), 1e-6)
            << "cell " << r << "," << q;
  }
}

TEST(AreaCellValues, CellsAreEighthsSpacedAs505SamplePoints) {
  for (double side : {8.0, 15.5, 512.0}) {
    for (int q = 0; q < 8; ++q) {
      EXPECT_DOUBLE_EQ(CellEnd(side, q) - CellStart(side, q), side / 8);
      if (q > 0) {
        EXPECT_DOUBLE_EQ(CellEnd(side, q - 1) - CellStart(side, q), side / 512);  // the shared line
      }
    }
    EXPECT_DOUBLE_EQ(CellStart(side, 0), -side / 1024);
    EXPECT_DOUBLE_EQ(CellEnd(side, 7), side * 504.5 / 512);
  }
}

TEST(AreaCellValues, OutsideTheRasterIsPaper) {
  // A raster of solid ink, 10 x 10 at (20, 30); the square of cells of 2
  // pixels starts on its corner and reaches past it on the right and below.
  std::vector<float> cover(100, 1.0f);
  const TCoverageRaster raster{cover.data(), 10, 10, 10, 20, 30};
  const TFeatureVector v = AreaCellValues(raster, {20, 30, 16});
  auto inside = [](int k) { return std::max(0.0, std::min(10.0, CellEnd(16, k)) - std::max(0.0, CellStart(16, k))) / 2; };
  for (int r = 0; r < 8; ++r)
    for (int q = 0; q < 8; ++q) EXPECT_NEAR(v[std::size_t(r * 8 + q)], inside(q) * inside(r), 1e-6) << r << "," << q;
  // Whole cells inside, cells cut by the edge, cells beyond it.
  EXPECT_NEAR(v[2 * 8 + 3], 1.0, 1e-6);
  EXPECT_GT(v[2 * 8 + 5], 0.0f);
  EXPECT_LT(v[2 * 8 + 5], 0.2f);
  EXPECT_EQ(v[2 * 8 + 6], 0.0f);
  EXPECT_EQ(v[7 * 8 + 7], 0.0f);
}

TEST(AreaCellValues, NoSquareNoInk) {
  std::vector<float> cover(16, 1.0f);
  const TCoverageRaster raster{cover.data(), 4, 4, 4, 0, 0};
  for (double side : {0.0, -3.0}) {
    const TFeatureVector v = AreaCellValues(raster, {0, 0, side});
    for (float c : v) EXPECT_EQ(c, 0.0f);
  }
  const TFeatureVector none = AreaCellValues({}, {0, 0, 8});
  for (float c : none) EXPECT_EQ(c, 0.0f);
}

// A stride wider than the window: only the window's values are read.
TEST(AreaCellValues, ReadsRowsByTheStride) {
  std::vector<float> wide(8 * 20, 1.0f);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) wide[std::size_t(y) * 20 + x] = 0.5f;
  const TCoverageRaster raster{wide.data(), 8, 8, 20, 0, 0};
  const TFeatureVector v = AreaCellValues(raster, {0, 0, 8});
  for (int c = 0; c < 64; ++c) {
    const int r = c / 8, q = c % 8;
    // Cell 7 reaches only 504.5 / 512 into the window, cell 0 starts before it.
    const double wx = std::min(8.0, CellEnd(8, q)) - std::max(0.0, CellStart(8, q));
    const double wy = std::min(8.0, CellEnd(8, r)) - std::max(0.0, CellStart(8, r));
    EXPECT_NEAR(v[std::size_t(c)], 0.5 * wx * wy, 1e-6) << c;
  }
}

// A value standing for a block of k x k page pixels counts as those pixels
// would, each of them holding it.
TEST(AreaCellValues, APixelOfSizeKIsABlockOfPagePixels) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(0, 1);
  for (int k : {2, 3, 5}) {
    SCOPED_TRACE(k);
    const int n = 12;
    std::vector<float> coarse(std::size_t(n) * n), fine(std::size_t(n * k) * (n * k));
    for (float& v : coarse) v = u(rng);
    for (int y = 0; y < n * k; ++y)
      for (int x = 0; x < n * k; ++x) fine[std::size_t(y) * (n * k) + x] = coarse[std::size_t(y / k) * n + x / k];
    const TSquareF square{7.3, 4.9, n * k - 9.5};
    const TFeatureVector a = AreaCellValues({coarse.data(), n, n, n, 3, 2, k}, square);
    const TFeatureVector b = AreaCellValues({fine.data(), n * k, n * k, n * k, 3, 2, 1}, square);
    for (int c = 0; c < 64; ++c) EXPECT_NEAR(a[std::size_t(c)], b[std::size_t(c)], 1e-5) << c;
  }
}

}  // namespace
}  // namespace zor
