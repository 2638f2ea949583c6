#include "engine/recognition/grey_features.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/picture.h"
#include "engine/recognition/features.h"
#include "engine/scan/cut_region.h"
#include "engine/scan/threshold.h"
#include "support/grey_page_fixture.h"

namespace zor {
namespace {

using testing::GreyPage;
using testing::InkRegion;
using testing::MakeGreyPage;
using testing::PageShape;
using testing::Rect;
using testing::Ring;
using testing::Union;

const TInkLevels kLevels{235, 25, true};

double MeanDifference(const TFeatureVector& a, const TFeatureVector& b) {
  double s = 0;
  for (int c = 0; c < 64; ++c) s += std::abs(double(a[std::size_t(c)]) - b[std::size_t(c)]);
  return s / 64;
}

// What the stored pattern of the shape is: its features on a drawing 32
// times as large, counted on black and white as the generator counts them.
TFeatureVector PatternOf(const PageShape& shape, int w, int h) {
  const InkFeatures f = ComputeInkFeatures(testing::DrawLarge(shape, w, h, 32));
  EXPECT_TRUE(f.hasCounts);
  return CountsToFeatures(f.counts);
}

// The features the black-and-white copy of the page gives the same selection.
TFeatureVector BinaryOf(const GreyPage& g, const TRegion& selection) {
  const Picture mono(Binarise(g.page, OtsuThreshold(g.page)));
  const InkFeatures f = ComputeInkFeatures(CutRegion(mono, selection));
  EXPECT_TRUE(f.hasCounts);
  return CountsToFeatures(f.counts);
}

// Straight edges anywhere within their pixels are placed exactly.
TEST(GreyCharacterFeatures, PlacesStraightEdgesWithinTheirPixels) {
  const struct {
    double l, t, r, b;
  } cases[] = {{3.0, 2.0, 9.0, 20.0}, {3.25, 2.5, 9.625, 20.75}, {3.75, 2.0625, 5.3125, 19.9375},
               {4.5, 3.875, 16.125, 7.25}, {2.875, 2.1875, 11.125, 13.8125}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.l) + " " + std::to_string(c.t) + " " + std::to_string(c.r) + " " + std::to_string(c.b));
    const GreyPage g = MakeGreyPage(24, 24, Rect(c.l, c.t, c.r, c.b));
    const TGreyFeatures f = GreyCharacterFeatures(g.page, InkRegion(g), kLevels);
    ASSERT_TRUE(f.ok);
    EXPECT_NEAR(f.inkBox.left, c.l, 0.02);
    EXPECT_NEAR(f.inkBox.top, c.t, 0.02);
    EXPECT_NEAR(f.inkBox.right, c.r, 0.02);
    EXPECT_NEAR(f.inkBox.bottom, c.b, 0.02);
    // Squared about its centre.
    const double side = std::max(c.r - c.l, c.b - c.t);
    EXPECT_NEAR(f.square.side, side, 0.04);
    EXPECT_NEAR(f.square.left + side / 2, (c.l + c.r) / 2, 0.02);
    EXPECT_NEAR(f.square.top + side / 2, (c.t + c.b) / 2, 0.02);
  }
}

// A sliver of an edge fainter than grey noise is taken as paper: the edge
// moves in by less than that.
TEST(GreyCharacterFeatures, SliversUnderTheNoiseFloorArePaper) {
  const GreyPage g = MakeGreyPage(24, 24, Rect(2.9375, 2.0, 11.0625, 14.0));  // slivers of 1/16
  const TGreyFeatures f = GreyCharacterFeatures(g.page, InkRegion(g), kLevels);
  ASSERT_TRUE(f.ok);
  EXPECT_NEAR(f.inkBox.left, 3.0, 0.02);
  EXPECT_NEAR(f.inkBox.right, 11.0, 0.02);
  TGreyFeatureOptions fine;
  fine.noiseFloor = 0.05;
  const TGreyFeatures g2 = GreyCharacterFeatures(g.page, InkRegion(g), kLevels, fine);
  EXPECT_NEAR(g2.inkBox.left, 2.9375, 0.02);
  EXPECT_NEAR(g2.inkBox.right, 11.0625, 0.02);
}

// The pixel box is that of the ink pixels, squared as SquareBox squares it.
TEST(GreyCharacterFeatures, BoxIsTheSquaredBoxOfTheInkPixels) {
  const GreyPage g = MakeGreyPage(30, 30, Union(Rect(4.25, 3.4, 8.8, 22.6), Rect(8, 12, 15.3, 14.7)));
  const TGreyFeatures f = GreyCharacterFeatures(g.page, InkRegion(g), kLevels);
  ASSERT_TRUE(f.ok);
  TRect expected{30, 30, -1, -1};
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      if (g.at(x, y) >= 0.5) expected = {std::min(expected.Left, x), std::min(expected.Top, y),
                                         std::max(expected.Right, x), std::max(expected.Bottom, y)};
  SquareBox(expected);
  EXPECT_EQ(f.box, expected);
}

// The best the page's pixels allow: their true coverage measured over the
// true ink box (the large drawing's), squared. Even this differs from the
// pattern, since a pixel's ink is spread evenly over it.
TFeatureVector IdealOf(const GreyPage& g, const PageShape& shape) {
  const int w = g.page.width(), h = g.page.height();
  const std::vector<float> cover(g.coverage.begin(), g.coverage.end());
  const MonoBitmap big = testing::DrawLarge(shape, w, h, 32);
  TRect b{0, 0, big.width(), big.height()};
  FindInkBox(big, b);
  const double l = b.Left / 32.0, t = b.Top / 32.0, r = (b.Right + 1) / 32.0, bottom = (b.Bottom + 1) / 32.0;
  const double side = std::max(r - l, bottom - t);
  return AreaCellValues({cover.data(), w, h, w, 0, 0}, {(l + r - side) / 2, (t + bottom - side) / 2, side});
}

// Glyph-like shapes at text sizes, placed off the pixel grid: the grey
// features come as near the pattern a large rendering stores as the pixels
// allow, and several times nearer than the black-and-white page gets.
TEST(GreyCharacterFeatures, EstimateTheStoredPatternBetterThanBlackAndWhite) {
  const struct {
    const char* name;
    PageShape shape;
    double noise;
  } cases[] = {
      {"o", Ring(10.3, 11.6, 5.4, 3.5), 0},
      {"o, noisy", Ring(10.3, 11.6, 5.4, 3.5), 8},
      {"a", Union(Ring(9.6, 13.2, 4.6, 2.8), Rect(13.1, 6.4, 14.9, 17.8)), 0},
      {"H", Union(Union(Rect(3.3, 4.2, 5.1, 17.6), Rect(10.6, 4.2, 12.4, 17.6)), Rect(5.1, 10.1, 10.6, 11.5)), 0},
      {"H, noisy", Union(Union(Rect(3.3, 4.2, 5.1, 17.6), Rect(10.6, 4.2, 12.4, 17.6)), Rect(5.1, 10.1, 10.6, 11.5)), 8},
      {"l", Rect(8.45, 3.3, 10.05, 18.8), 0},
      {"T", Union(Rect(3.7, 4.35, 14.2, 5.9), Rect(8.2, 5.9, 9.75, 18.6)), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GreyPage g = MakeGreyPage(24, 24, c.shape, 235, 25, c.noise, 3);
    const TRegion selection = InkRegion(g);
    const TGreyFeatures f = GreyCharacterFeatures(g.page, selection, EstimateInkLevels(g.page));
    ASSERT_TRUE(f.ok);
    const TFeatureVector pattern = PatternOf(c.shape, 24, 24);
    const double grey = MeanDifference(f.features, pattern);
    const double ideal = MeanDifference(IdealOf(g, c.shape), pattern);
    const double binary = MeanDifference(BinaryOf(g, selection), pattern);
    EXPECT_LT(grey, ideal + 0.015) << "grey " << grey << " ideal " << ideal;
    EXPECT_LT(grey, 0.4 * binary) << "grey " << grey << " binary " << binary;
  }
}

// Coverage is read between the levels, so the same ink on another paper
// gives the same features.
TEST(GreyCharacterFeatures, DoNotDependOnThePagesLevels) {
  const PageShape a = Union(Ring(9.6, 13.2, 4.6, 2.8), Rect(13.1, 6.4, 14.9, 17.8));
  const GreyPage dark = MakeGreyPage(24, 24, a, 235, 25);
  const GreyPage pale = MakeGreyPage(24, 24, a, 190, 70);
  const TGreyFeatures f1 = GreyCharacterFeatures(dark.page, InkRegion(dark), EstimateInkLevels(dark.page));
  const TGreyFeatures f2 = GreyCharacterFeatures(pale.page, InkRegion(pale), EstimateInkLevels(pale.page));
  ASSERT_TRUE(f1.ok);
  ASSERT_TRUE(f2.ok);
  EXPECT_LT(MeanDifference(f1.features, f2.features), 0.01);
  EXPECT_NEAR(f1.inkBox.left, f2.inkBox.left, 0.05);
  EXPECT_NEAR(f1.inkBox.bottom, f2.inkBox.bottom, 0.05);
}

// The partly covered pixels around the selected ink count: without the
// fringe, an edge whose pixel is under half covered would be lost.
TEST(GreyCharacterFeatures, TakeTheFringeAroundTheSelection) {
  const PageShape bar = Rect(3.75, 2.25, 9.25, 18.75);  // edge pixels a quarter covered
  const GreyPage g = MakeGreyPage(16, 24, bar);
  const TRegion selection = InkRegion(g);
  ASSERT_EQ(selection.bounds(), (TRect{4, 2, 9, 19}));  // whole pixels only, the quarters left out
  const TGreyFeatures with = GreyCharacterFeatures(g.page, selection, kLevels);
  TGreyFeatureOptions noFringe;
  noFringe.fringe = 0;
  const TGreyFeatures without = GreyCharacterFeatures(g.page, selection, kLevels, noFringe);
  ASSERT_TRUE(with.ok);
  ASSERT_TRUE(without.ok);
  EXPECT_NEAR(with.inkBox.left, 3.75, 0.02);
  EXPECT_NEAR(with.inkBox.right, 9.25, 0.02);
  EXPECT_GT(without.inkBox.left, 3.9);
  EXPECT_LT(without.inkBox.right, 9.1);
  const TFeatureVector pattern = PatternOf(bar, 16, 24);
  EXPECT_LT(MeanDifference(with.features, pattern), MeanDifference(without.features, pattern));
}

// Ink outside the selection belongs to other shapes: beyond the fringe it is
// not seen, and within it (a neighbour one pixel away) its dark pixels are
// left out, so neither moves the box.
TEST(GreyCharacterFeatures, IgnoreNeighboursOutsideTheSelection) {
  const PageShape own = Rect(5.5, 4.25, 8.5, 18.5);
  const GreyPage alone = MakeGreyPage(30, 24, own);
  const TGreyFeatures ref = GreyCharacterFeatures(alone.page, InkRegion(alone), kLevels);
  ASSERT_TRUE(ref.ok);
  for (double gap : {1.0, 1.5, 4.0}) {
    SCOPED_TRACE(gap);
    const GreyPage both = MakeGreyPage(30, 24, Union(own, Rect(8.5 + gap, 3.0, 14.0, 20.0)));
    // The selection is the own shape's ink pixels, as a click on it gives.
    const TRegion selection = InkRegion(alone);
    const TGreyFeatures f = GreyCharacterFeatures(both.page, selection, kLevels);
    ASSERT_TRUE(f.ok);
    EXPECT_NEAR(f.inkBox.left, ref.inkBox.left, 1e-9);
    EXPECT_NEAR(f.inkBox.top, ref.inkBox.top, 1e-9);
    EXPECT_NEAR(f.inkBox.bottom, ref.inkBox.bottom, 1e-9);
    // Where the gap is under a pixel the neighbour's edge shares a pixel
    // with ours and may add its part of it; it never takes its whole width.
    EXPECT_NEAR(f.inkBox.right, ref.inkBox.right, gap < 2 ? 0.5 : 1e-9);
    EXPECT_LT(MeanDifference(f.features, ref.features), gap < 2 ? 0.03 : 1e-6);
  }
}

// Large characters are read on a coarser grid of blocks; at such sizes the
// features still agree with the pattern as the binary count does, and the
// box with the ink.
TEST(GreyCharacterFeatures, ReadLargeCharactersOnCoarserBlocks) {
  const PageShape a = Union(Ring(9.6, 13.2, 4.6, 2.8), Rect(13.1, 6.4, 14.9, 17.8));
  const TFeatureVector pattern = PatternOf(a, 24, 24);
  for (int scale : {5, 17}) {  // about 110 and 370 pixels high
    SCOPED_TRACE(scale);
    const int side = 24 * scale;
    const MonoBitmap bw = testing::DrawLarge(a, 24, 24, scale);
    ColourBitmap page(side, side, MakeRgb(235, 235, 235));
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        if (bw.isBlack(x, y)) page.setPixel(x, y, MakeRgb(25, 25, 25));
    const TGreyFeatures f = GreyCharacterFeatures(page, TRegion::FromBitmap(bw), kLevels);
    ASSERT_TRUE(f.ok);
    // Near the pattern as the black-and-white count of the same pixels is;
    // the coarser grid may cost up to two hundredths on hard edges.
    const double binary = MeanDifference(CountsToFeatures(ComputeInkFeatures(bw).counts), pattern);
    EXPECT_LT(MeanDifference(f.features, pattern), binary + 0.02) << "binary " << binary;
    TRect ink{0, 0, side, side};
    FindInkBox(bw, ink);
    // Within a block of the grid (the pixels are whole, so no fraction helps).
    const double block = std::ceil((side + 2) / 96.0);
    EXPECT_NEAR(f.inkBox.left, ink.Left, block);
    EXPECT_NEAR(f.inkBox.top, ink.Top, block);
    EXPECT_NEAR(f.inkBox.right, ink.Right + 1, block);
    EXPECT_NEAR(f.inkBox.bottom, ink.Bottom + 1, block);
  }
}

TEST(GreyCharacterFeatures, NoCharacterWithoutAShape) {
  const GreyPage g = MakeGreyPage(20, 20, Union(Rect(5, 5, 6, 6), Rect(12.0, 3.0, 15.0, 16.0)));
  const struct {
    const char* name;
    TRegion selection;
  } cases[] = {
      {"nothing selected", TRegion()},
      {"outside the page", TRegion::FromRect(30, 30, 40, 40)},
      {"paper only", TRegion::FromRect(1, 10, 4, 18)},
      {"a single ink pixel", TRegion::FromRect(5, 5, 6, 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(GreyCharacterFeatures(g.page, c.selection, kLevels).ok);
  }
  EXPECT_FALSE(GreyCharacterFeatures(ColourBitmap(), TRegion::FromRect(0, 0, 5, 5), kLevels).ok);
  // A rectangle around the larger shape is a character, partly off the page too.
  EXPECT_TRUE(GreyCharacterFeatures(g.page, TRegion::FromRect(10, 1, 17, 18), kLevels).ok);
  EXPECT_TRUE(GreyCharacterFeatures(g.page, TRegion::FromRect(10, -5, 40, 18), kLevels).ok);
}

// A colour page is read by luminance: blue ink on yellow paper gives what the
// same levels in grey give.
TEST(GreyCharacterFeatures, ReadColourPagesByLuminance) {
  const PageShape o = Ring(10.3, 11.6, 5.4, 3.5);
  const GreyPage g = MakeGreyPage(24, 24, o);
  ColourBitmap colour(24, 24);
  const Rgb paper = MakeRgb(250, 240, 160), ink = MakeRgb(20, 30, 120);
  auto mix = [](int a, int b, double t) { return int(std::lround(a + (b - a) * t)); };
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const double t = g.at(x, y);
      colour.setPixel(x, y, MakeRgb(mix(250, 20, t), mix(240, 30, t), mix(160, 120, t)));
    }
  const TInkLevels levels = EstimateInkLevels(colour);
  EXPECT_NEAR(levels.paper, Luminance(paper), 0.5);
  EXPECT_NEAR(levels.ink, Luminance(ink), 3);
  const TGreyFeatures fc = GreyCharacterFeatures(colour, InkRegion(g), levels);
  const TGreyFeatures fg = GreyCharacterFeatures(g.page, InkRegion(g), EstimateInkLevels(g.page));
  ASSERT_TRUE(fc.ok);
  ASSERT_TRUE(fg.ok);
  EXPECT_LT(MeanDifference(fc.features, fg.features), 0.01);
}

}  // namespace
}  // namespace zor
