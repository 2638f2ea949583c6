#include "engine/scan/ink_levels.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/scan/threshold.h"
#include "support/grey_page_fixture.h"

namespace zor {
namespace {

using testing::MakeGreyPage;
using testing::Rect;
using testing::Ring;
using testing::Union;

TEST(InkLevels, CoverageScalesDarknessBetweenTheLevelsAndClamps) {
  const TInkLevels levels{200, 40, true};
  const struct {
    int luminance;
    double coverage;
  } cases[] = {{200, 0.0}, {40, 1.0}, {120, 0.5}, {160, 0.25}, {255, 0.0}, {0, 1.0}, {199, 1.0 / 160}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(levels.Coverage(c.luminance), c.coverage) << c.luminance;
  // Levels that meet: a step at the ink.
  const TInkLevels flat{100, 100, false};
  EXPECT_EQ(flat.Coverage(100), 1.0);
  EXPECT_EQ(flat.Coverage(101), 0.0);
}

// Pages of large solid ink, of small text (few wholly covered pixels, most
// dark pixels partly covered), light and dark paper, with and without noise:
// the levels come out where they were set.
TEST(InkLevels, FindsPaperAndSolidInkOnGreyPages) {
  const struct {
    const char* name;
    testing::PageShape shape;
    int paper, ink;
    double noise, paperTolerance, inkTolerance;
  } cases[] = {
      {"solid blocks", Union(Rect(10, 10, 40, 30), Rect(50.5, 12.25, 70.5, 38.75)), 235, 25, 0, 0.5, 0.5},
      {"solid blocks, noisy", Union(Rect(10, 10, 40, 30), Rect(50.5, 12.25, 70.5, 38.75)), 235, 25, 8, 1.5, 4},
      {"small rings", Union(Ring(20.3, 20.6, 4.2, 2.6), Ring(40.7, 20.2, 4.0, 2.9)), 240, 30, 0, 0.5, 3},
      {"small rings, noisy", Union(Ring(20.3, 20.6, 4.2, 2.6), Ring(40.7, 20.2, 4.0, 2.9)), 240, 30, 6, 1.5, 10},
      {"grey paper, grey ink", Rect(5.5, 5.5, 30.5, 20.5), 170, 80, 3, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::GreyPage g = MakeGreyPage(80, 50, c.shape, c.paper, c.ink, c.noise, 7);
    const TInkLevels levels = EstimateInkLevels(g.page);
    ASSERT_TRUE(levels.ok);
    EXPECT_NEAR(levels.paper, c.paper, c.paperTolerance);
    EXPECT_NEAR(levels.ink, c.ink, c.inkTolerance);
  }
}

// In small text the dark side of the histogram is mostly partly covered
// pixels; its mean would put the ink far too light.
TEST(InkLevels, SmallTextIsNotMistakenForGreyInk) {
  const testing::GreyPage g =
      MakeGreyPage(60, 30, Union(Ring(15.3, 15.4, 3.6, 2.2), Rect(30.2, 9.3, 31.9, 21.6)), 235, 25, 0);
  const TInkLevels levels = EstimateInkLevels(g.page);
  ASSERT_TRUE(levels.ok);
  double darkSum = 0;
  int dark = 0;
  const int split = OtsuThreshold(g.page);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x)
      if (Luminance(g.page.pixel(x, y)) <= split) {
        darkSum += Luminance(g.page.pixel(x, y));
        ++dark;
      }
  ASSERT_GT(dark, 0);
  EXPECT_GT(darkSum / dark, 60.0);  // what a mean would say
  EXPECT_NEAR(levels.ink, 25, 3);
}

TEST(InkLevels, ABlankPageHasNoLevels) {
  for (const ColourBitmap& page : {ColourBitmap(), ColourBitmap(30, 20, kWhite), ColourBitmap(30, 20, MakeRgb(90, 90, 90))}) {
    const TInkLevels levels = EstimateInkLevels(page);
    EXPECT_FALSE(levels.ok);
    EXPECT_EQ(levels.paper, 255.0);
    EXPECT_EQ(levels.ink, 0.0);
  }
  // Two levels closer than noise would be.
  ColourBitmap faint(30, 20, MakeRgb(200, 200, 200));
  for (int x = 0; x < 10; ++x) faint.setPixel(x, 5, MakeRgb(196, 196, 196));
  EXPECT_FALSE(EstimateInkLevels(faint).ok);
}

// Colour pages are read by luminance: dark blue ink on yellow paper.
TEST(InkLevels, ColourPagesByLuminance) {
  const Rgb paper = MakeRgb(250, 240, 160), ink = MakeRgb(20, 30, 120);
  ColourBitmap page(40, 40, paper);
  for (int y = 10; y < 30; ++y)
    for (int x = 8; x < 20; ++x) page.setPixel(x, y, ink);
  const TInkLevels levels = EstimateInkLevels(page);
  ASSERT_TRUE(levels.ok);
  EXPECT_NEAR(levels.paper, Luminance(paper), 0.01);
  EXPECT_NEAR(levels.ink, Luminance(ink), 0.01);
}

// Unevenly lit: each half of the page has its own levels, found from an
// area of it.
TEST(InkLevels, AnAreaOfThePageHasItsOwnLevels) {
  ColourBitmap page(100, 40, MakeRgb(230, 230, 230));
  for (int y = 0; y < 40; ++y)
    for (int x = 50; x < 100; ++x) page.setPixel(x, y, MakeRgb(150, 150, 150));
  for (int y = 10; y < 30; ++y)
    for (int x = 0; x < 100; ++x)
      if (x % 10 < 4) page.setPixel(x, y, x < 50 ? MakeRgb(30, 30, 30) : MakeRgb(70, 70, 70));
  const TInkLevels left = EstimateInkLevels(page, {0, 0, 50, 40});
  const TInkLevels right = EstimateInkLevels(page, {50, 0, 100, 40});
  ASSERT_TRUE(left.ok);
  ASSERT_TRUE(right.ok);
  EXPECT_NEAR(left.paper, 230, 0.01);
  EXPECT_NEAR(left.ink, 30, 0.01);
  EXPECT_NEAR(right.paper, 150, 0.01);
  EXPECT_NEAR(right.ink, 70, 0.01);
  // An area reaching past the page is clipped; one wholly outside has nothing.
  const TInkLevels clipped = EstimateInkLevels(page, {-20, -20, 50, 60});
  EXPECT_NEAR(clipped.ink, 30, 0.01);
  EXPECT_FALSE(EstimateInkLevels(page, {200, 0, 300, 40}).ok);
}

}  // namespace
}  // namespace zor
