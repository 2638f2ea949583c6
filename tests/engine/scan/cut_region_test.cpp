/*
 * Cuts regions out of random pictures and compares each result, pixel by pixel, with a direct
 * evaluation of the rule in ExpectCut. One test varies the region's shape on a black-and-white
 * page, the other varies the colours under a polygon. Fixed seeds keep the pictures repeatable.
 */
#include "engine/scan/cut_region.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/scan/region.h"

namespace zor {
namespace {

// Pixel (i, j) of the cut is black exactly when picture pixel (left + i,
// top + j) is in the region and exactly black.
void ExpectCut(const MonoBitmap& cut, const Picture& picture, const TRegion& region) {
  const TRect box = region.bounds();
  // The size is checked first because the loops run over the cut's own size; a cut that is too
  // small would otherwise pass.
  ASSERT_EQ(cut.width(), box.Right - box.Left);
  ASSERT_EQ(cut.height(), box.Bottom - box.Top);
  for (int j = 0; j < cut.height(); ++j)
    for (int i = 0; i < cut.width(); ++i) {
      const int x = box.Left + i, y = box.Top + j;
      const bool want = region.contains(x, y) && IsExactlyBlack(picture.pixel(x, y)) &&
                        x >= 0 && y >= 0 && x < picture.width() && y < picture.height();
      ASSERT_EQ(cut.isBlack(i, j), want) << "pixel " << x << "," << y;
    }
}

MonoBitmap RandomPage(int w, int h, double density, unsigned seed) {
  std::mt19937 rng(seed);
  std::bernoulli_distribution ink(density);
  MonoBitmap page(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (ink(rng)) page.setPixel(x, y, true);
  return page;
}

TEST(CutRegion, KeepsOnlyTheInkInsideTheRegion) {
  const Picture picture(RandomPage(300, 80, 0.5, 3));
  struct Case {
    const char* name;
    TRegion region;
  };
  // The cut is as large as the region's bounds, even beyond the picture: the fourth case spans x
  // from -40 to 340, so it is 380 wide. The gap between two pieces must stay white although the
  // page has ink there.
  const std::vector<Case> cases = {
      {"rectangle across words", TRegion::FromRect(60, 10, 200, 30)},
      {"polygon inside dense ink", TRegion::FromPolygon(std::vector<TPoint>{{70, 5}, {190, 40}, {90, 75}})},
      {"two pieces with a gap", TRegion::FromRect(0, 0, 10, 5) | TRegion::FromRect(250, 60, 300, 80)},
      {"sticking out of the picture", TRegion::FromRect(-40, -7, 20, 12) | TRegion::FromRect(280, 70, 340, 95)},
      {"one pixel", TRegion::FromRect(129, 40, 130, 41)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCut(CutRegion(picture, c.region), picture, c.region);
  }
}

TEST(CutRegion, ColourPicturesGiveOnlyExactlyBlackPixels) {
  ColourBitmap colour(130, 20, kWhite);
  std::mt19937 rng(8);
  // Two of the six entries are black; the two that differ from it by one step in one channel must
  // come out white.
  const Rgb palette[] = {kBlack, kBlack, MakeRgb(0, 0, 1), MakeRgb(1, 0, 0), kWhite, kBlue};
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 130; ++x) colour.setPixel(x, y, palette[rng() % 6]);
  const Picture picture(colour);
  const TRegion region = TRegion::FromPolygon(std::vector<TPoint>{{-5, 0}, {140, 3}, {60, 25}});
  ExpectCut(CutRegion(picture, region), picture, region);
  EXPECT_TRUE(CutRegion(picture, TRegion()).empty());
}

}  // namespace
}  // namespace zor
