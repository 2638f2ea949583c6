#include "engine/scan/threshold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace zor {
namespace {

TEST(Luminance, WeighsTheChannelsAndRounds) {
  const struct {
    Rgb c;
    int l;
  } cases[] = {{kBlack, 0},           {kWhite, 255},          {MakeRgb(255, 0, 0), 76},
               {MakeRgb(0, 255, 0), 150}, {MakeRgb(0, 0, 255), 29}, {MakeRgb(1, 1, 1), 1},
               {MakeRgb(128, 128, 128), 128}, {0xFF000000u, 0}};  // the top byte is ignored
  for (const auto& c : cases) EXPECT_EQ(Luminance(c.c), c.l) << std::hex << c.c;
}

TEST(OtsuThreshold, NoInkOnAPageOfOneLevel) {
  EXPECT_EQ(OtsuThreshold(ColourBitmap()), -1);
  EXPECT_EQ(OtsuThreshold(ColourBitmap(20, 10, kWhite)), -1);
  EXPECT_EQ(OtsuThreshold(ColourBitmap(20, 10, MakeRgb(90, 90, 90))), -1);
  const MonoBitmap none = Binarise(ColourBitmap(20, 10, kWhite), -1);
  EXPECT_EQ(none, MonoBitmap(20, 10));
}

TEST(OtsuThreshold, TwoLevelsSplitAtTheDarkerOne) {
  ColourBitmap page(30, 30, MakeRgb(200, 200, 200));
  for (int y = 5; y < 12; ++y)
    for (int x = 3; x < 25; ++x) page.setPixel(x, y, MakeRgb(60, 60, 60));
  EXPECT_EQ(OtsuThreshold(page), 60);
  const MonoBitmap m = Binarise(page, 60);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(m.isBlack(x, y), y >= 5 && y < 12 && x >= 3 && x < 25) << x << "," << y;
  // Pure black on white: exactly the black pixels, as keying on black gives.
  ColourBitmap bw(8, 8, kWhite);
  bw.setPixel(2, 3, kBlack);
  EXPECT_EQ(OtsuThreshold(bw), 0);
}

// A scan: dark ink and light paper, both noisy, in a 1 : 9 ratio.
TEST(OtsuThreshold, SeparatesNoisyInkFromPaper) {
  std::mt19937 rng(4);
  std::normal_distribution<double> ink(45, 12), paper(215, 12);
  ColourBitmap page(200, 100);
  MonoBitmap truth(200, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool isInk = (x / 10 + y / 10) % 10 == 0;
      const int v = std::clamp(int(std::lround(isInk ? ink(rng) : paper(rng))), 0, 255);
      page.setPixel(x, y, MakeRgb(v, v, v));
      truth.setPixel(x, y, isInk);
    }
  const int t = OtsuThreshold(page);
  // Between the two (Otsu's method leans towards the smaller class).
  EXPECT_GT(t, 45 + 30);
  EXPECT_LT(t, 215 - 30);
  EXPECT_EQ(Binarise(page, t), truth);
}

TEST(Binarise, TheThresholdItselfIsInk) {
  ColourBitmap page(3, 1);
  page.setPixel(0, 0, MakeRgb(99, 99, 99));
  page.setPixel(1, 0, MakeRgb(100, 100, 100));
  page.setPixel(2, 0, MakeRgb(101, 101, 101));
  const MonoBitmap m = Binarise(page, 100);
  EXPECT_TRUE(m.isBlack(0, 0));
  EXPECT_TRUE(m.isBlack(1, 0));
  EXPECT_FALSE(m.isBlack(2, 0));
  const MonoBitmap all = Binarise(page, 255);
  for (int x = 0; x < 3; ++x) EXPECT_TRUE(all.isBlack(x, 0)) << x;
}

}  // namespace
}  // namespace zor
