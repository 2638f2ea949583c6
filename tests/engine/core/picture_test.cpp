#include "engine/core/picture.h"

#include <gtest/gtest.h>

namespace zor {
namespace {

// A row of colours around the key: the key itself, its neighbours one step
// away in each channel, black, white, and the key with a stray top byte.
ColourBitmap swatches(Rgb key) {
  const Rgb colours[] = {key,
                         key ^ 0x000001,
                         key ^ 0x000100,
                         key ^ 0x010000,
                         kBlack,
                         kWhite,
                         0x808080,
                         key | 0xFF000000u};
  ColourBitmap bm(8, 2, kWhite);
  for (int x = 0; x < 8; ++x) bm.setPixel(x, 1, colours[x]);
  return bm;
}

TEST(MakeMonochrome, ColourKeyedOnAColourBlackensExactlyThatColour) {
  for (Rgb key : {kBlack, kRed, Rgb(0x123456), kWhite}) {
    const ColourBitmap src = swatches(key);
    const MonoBitmap mono = MakeMonochrome(src, key);
    ASSERT_EQ(mono.width(), src.width());
    ASSERT_EQ(mono.height(), src.height());
    for (int y = 0; y < src.height(); ++y)
      for (int x = 0; x < src.width(); ++x)
        EXPECT_EQ(mono.isBlack(x, y), SameColour(src.pixel(x, y), key))
            << std::hex << "key " << key << " pixel " << src.pixel(x, y);
  }
  // Near-black is paper when the key is black.
  const MonoBitmap m = MakeMonochrome(swatches(kBlack), kBlack);
  EXPECT_TRUE(m.isBlack(0, 1));
  EXPECT_FALSE(m.isBlack(1, 1));
  EXPECT_FALSE(m.isBlack(3, 1));
}

TEST(MakeMonochrome, MonochromeSourceByKey) {
  MonoBitmap src(70, 3);
  src.fillRect(5, 0, 66, 2, true);
  MonoBitmap inverted = src;
  inverted.invert();

  EXPECT_EQ(MakeMonochrome(src, kBlack), src);
  EXPECT_EQ(MakeMonochrome(src, kWhite), inverted);
  const MonoBitmap other = MakeMonochrome(src, kRed);
  EXPECT_EQ(other.width(), 70);
  EXPECT_FALSE(other.hasInk());
}

TEST(MakeMonochrome, ReplacesThePicture) {
  Picture p(swatches(kRed));
  MakeMonochrome(p, kRed);
  ASSERT_TRUE(p.isMonochrome());
  EXPECT_EQ(p.pixel(0, 1), kBlack);
  EXPECT_EQ(p.pixel(1, 1), kWhite);
  EXPECT_EQ(p.pixel(0, 0), kWhite);

  MakeMonochrome(p, kWhite);  // monochrome again: inverted
  EXPECT_EQ(p.pixel(0, 1), kWhite);
  EXPECT_EQ(p.pixel(0, 0), kBlack);
}

}  // namespace
}  // namespace zor
