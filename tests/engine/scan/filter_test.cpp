/*
 * Checks how a click reduces a picture to black and white. A left click turns the pixels of
 * exactly the clicked colour black and the others white, while a right click keeps only pure
 * black. FilterPicture changes its Picture in place, so each case works on a fresh one and
 * compares it with the untouched source.
 */
#include "engine/scan/filter.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "engine/core/colour_bitmap.h"

namespace zor {
namespace {

// A colour picture with an exact key colour, colours one step off it, pure
// black and white, scattered at random.
ColourBitmap Scatter(unsigned seed, Rgb key) {
  // Each variant flips the lowest bit of one colour channel, so a match with even the smallest
  // tolerance would fail.
  const Rgb palette[] = {key,      key ^ 0x000001, key ^ 0x010000, key ^ 0x000100,
                         kBlack,   kWhite,         0x000001,       0x010101};
  std::mt19937 rng(seed);
  ColourBitmap bm(37, 23);
  for (int y = 0; y < bm.height(); ++y)
    for (int x = 0; x < bm.width(); ++x) bm.setPixel(x, y, palette[rng() % 8]);
  return bm;
}

TEST(FilterPicture, LeftClickKeysOnTheExactColourUnderTheMouse) {
  const Rgb key = MakeRgb(120, 64, 200);
  const ColourBitmap src = Scatter(1, key);
  int kx = -1, ky = -1;
  // The break leaves only the inner loop; the test of kx stops the outer one at the first match.
  for (int y = 0; y < src.height() && kx < 0; ++y)
    for (int x = 0; x < src.width(); ++x)
      if (src.pixel(x, y) == key) {
        kx = x;
        ky = y;
        break;
      }
  ASSERT_GE(kx, 0);
  Picture picture(src);
  FilterPicture(picture, kx, ky, false);
  ASSERT_TRUE(picture.isMonochrome());
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x)
      ASSERT_EQ(picture.mono().isBlack(x, y), src.pixel(x, y) == key) << x << "," << y;
}

TEST(FilterPicture, RightClickKeepsOnlyPureBlackWhereverItIs) {
  const ColourBitmap src = Scatter(2, MakeRgb(1, 2, 3));
  // The last position lies outside the picture, which a right click must accept.
  for (const auto& [x, y] : {std::pair{0, 0}, {10, 5}, {-5, 500}}) {
    Picture picture(src);
    FilterPicture(picture, x, y, true);
    ASSERT_TRUE(picture.isMonochrome());
    for (int yy = 0; yy < src.height(); ++yy)
      for (int xx = 0; xx < src.width(); ++xx)
        ASSERT_EQ(picture.mono().isBlack(xx, yy), src.pixel(xx, yy) == kBlack);
  }
}

TEST(FilterPicture, MonochromePicture) {
  MonoBitmap bm(70, 3);
  bm.fillRect(0, 0, 35, 3, true);
  MonoBitmap inverted = bm;
  inverted.invert();
  // A left click on white makes white the key, so it becomes black and the picture inverts.
  struct Case {
    int x;
    bool right;
    bool inverts;
  } cases[] = {{5, false, false}, {50, false, true}, {5, true, false}, {50, true, false}};
  for (const Case& c : cases) {
    Picture picture(bm);
    FilterPicture(picture, c.x, 1, c.right);
    ASSERT_TRUE(picture.isMonochrome());
    EXPECT_TRUE(picture.mono() == (c.inverts ? inverted : bm)) << c.x << (c.right ? " right" : " left");
  }
}

}  // namespace
}  // namespace zor
