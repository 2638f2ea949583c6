#include "engine/scan/local_threshold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/scan/threshold.h"

namespace zor {
namespace {

ColourBitmap GreyPage(int w, int h, auto level) {
  ColourBitmap page(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int v = std::clamp(int(std::lround(level(x, y))), 0, 255);
      page.setPixel(x, y, MakeRgb(v, v, v));
    }
  return page;
}

// Rows of letter-like marks: rings and stems of stroke 3, 14 pixels high.
bool IsMark(int x, int y) {
  const int cellX = x % 14, cellY = y % 24, column = x / 14;
  if (cellY < 4 || cellY >= 18 || cellX >= 11 || y < 8 || x < 8) return false;
  if (column % 3 == 0) return cellX >= 4 && cellX < 7;  // a stem
  const double dx = cellX - 5, dy = cellY - 11;
  const double d = std::sqrt(dx * dx + dy * dy);
  return d <= 5.5 && d >= 2.5;  // a ring
}

MonoBitmap MarksTruth(int w, int h) {
  MonoBitmap truth(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) truth.setPixel(x, y, IsMark(x, y));
  return truth;
}

// Ink 25 and paper 235 under light that falls from 1 to `darkest` across
// the page, with grey noise.
ColourBitmap MarksUnderLight(int w, int h, double darkest, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0, 3);
  return GreyPage(w, h, [&](int x, int y) {
    const double light = 1.0 - (1.0 - darkest) * (double(x) / w + double(y) / h) / 2;
    return (IsMark(x, y) ? 25.0 : 235.0) * light + noise(rng);
  });
}

std::size_t Differences(const MonoBitmap& a, const MonoBitmap& b) {
  std::size_t n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.isBlack(x, y) != b.isBlack(x, y);
  return n;
}

TEST(MakeLuminancePlane, HoldsTheLuminanceOfEveryPixel) {
  std::mt19937 rng(8);
  ColourBitmap page(301, 67);
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) page.setPixel(x, y, Rgb(rng()));
  page.setPixel(0, 0, kWhite);
  page.setPixel(1, 0, kBlack);
  const LuminancePlane plane = MakeLuminancePlane(page);
  ASSERT_EQ(plane.width, 301);
  ASSERT_EQ(plane.height, 67);
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) ASSERT_EQ(plane.row(y)[x], Luminance(page.pixel(x, y))) << x << "," << y;
}

// The definition computed window by window.
MonoBitmap ReferenceSauvola(const LuminancePlane& p, int window, double k, double range,
                            std::size_t* nearTies) {
  const int r = window / 2;
  MonoBitmap out(p.width, p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      double sum = 0, sq = 0, n = 0;
      for (int yy = std::max(0, y - r); yy <= std::min(p.height - 1, y + r); ++yy)
        for (int xx = std::max(0, x - r); xx <= std::min(p.width - 1, x + r); ++xx) {
          const double v = p.row(yy)[xx];
          sum += v;
          sq += v * v;
          ++n;
        }
      const double m = sum / n, s = std::sqrt(std::max(0.0, sq / n - m * m));
      const double t = m * (1 + k * (s / range - 1));
      const double v = p.row(y)[x];
      if (std::fabs(v - t) < 1e-3) ++*nearTies;
      out.setPixel(x, y, v <= t);
    }
  return out;
}

TEST(SauvolaBinarise, FollowsTheDefinitionWindowByWindow) {
  std::mt19937 rng(2);
  std::uniform_int_distribution<int> level(0, 255);
  const LuminancePlane plane = MakeLuminancePlane(GreyPage(53, 41, [&](int x, int y) {
    return (x * 7 + y * 3) % 40 < 9 ? level(rng) / 4 : 120 + level(rng) / 2;
  }));
  const struct {
    int window;
    double k;
    int side;  // the window actually used
  } cases[] = {{3, 0.45, 3}, {0, 0.45, 3}, {8, 0.2, 9}, {15, 0.34, 15}, {101, 0.5, 101}, {999, 0.45, 255}};
  for (const auto& c : cases) {
    std::size_t nearTies = 0;
    const MonoBitmap want = ReferenceSauvola(plane, c.side, c.k, 128, &nearTies);
    const MonoBitmap got = SauvolaBinarise(plane, {c.window, c.k, 128, 1});
    // Where the level sits on the threshold itself, rounding may go either way.
    EXPECT_LE(Differences(got, want), nearTies) << "window " << c.window;
  }
}

// Levels all over the range, so that any error in a window's sums moves
// pixels across the threshold: bands of rows must start their sums right.
TEST(SauvolaBinarise, GivesTheSamePageOnAnyNumberOfThreads) {
  std::mt19937 rng(6);
  std::uniform_int_distribution<int> level(0, 255);
  const LuminancePlane plane = MakeLuminancePlane(GreyPage(70, 1300, [&](int, int) { return level(rng); }));
  std::size_t nearTies = 0;
  const MonoBitmap want = ReferenceSauvola(plane, 15, 0.45, 128, &nearTies);
  for (int threads : {1, 2, 3, 5, 0}) {
    const MonoBitmap got = SauvolaBinarise(plane, {15, 0.45, 128, threads});
    EXPECT_LE(Differences(got, want), nearTies) << threads;
  }
}

TEST(SauvolaBinarise, EmptyAndBlankPagesHoldNoInk) {
  EXPECT_TRUE(SauvolaBinarise(LuminancePlane{}, {15}).empty());
  for (int level : {0, 128, 255}) {
    const MonoBitmap ink = SauvolaBinarise(MakeLuminancePlane(ColourBitmap(40, 30, MakeRgb(level, level, level))), {15});
    EXPECT_EQ(ink.width(), 40);
    // Paper of one level holds no ink; a black page is all ink (its
    // threshold m * (1 - k) is 0, and 0 is at most 0).
    EXPECT_EQ(ink.hasInk(), level == 0) << level;
  }
}

// Where light falls to a fifth across the page one level cannot serve: the
// dark corner's paper is darker than the bright corner's ink.
TEST(SauvolaBinarise, FindsTheInkUnderFallingLightWhereOtsuCannot) {
  const int w = 400, h = 300;
  const ColourBitmap page = MarksUnderLight(w, h, 0.2, 9);
  const MonoBitmap truth = MarksTruth(w, h);
  const std::size_t ink = truth.countBlack();
  const MonoBitmap local = SauvolaBinarise(MakeLuminancePlane(page), {ChooseSauvolaWindow(Binarise(page, OtsuThreshold(page)))});
  EXPECT_LT(Differences(local, truth), ink / 50);
  EXPECT_GT(Differences(Binarise(page, OtsuThreshold(page)), truth), ink / 5);
}

TEST(ChooseSauvolaWindow, IsTwiceTheTypicalHeightOfThePieces) {
  const MonoBitmap marks = MarksTruth(400, 300);  // two rings 11 high to a stem 14 high
  EXPECT_EQ(ChooseSauvolaWindow(marks), 2 * 11 + 1);
  // Specks and a block of shadow change nothing.
  MonoBitmap noisy = marks;
  std::mt19937 rng(3);
  for (int i = 0; i < 40; ++i) noisy.setPixel(int(rng() % 400), int(rng() % 300), true);
  noisy.fillRect(300, 0, 400, 300, true);
  EXPECT_EQ(ChooseSauvolaWindow(noisy), 2 * 11 + 1);
}

TEST(ChooseSauvolaWindow, FallsBackOnThePageSizeAndStaysInItsRange) {
  const struct {
    int w, h;
    int pieceHeight;  // 0: no pieces
    int window;
  } cases[] = {
      {100, 100, 0, 15},      // a fortieth of 100 is below the least window
      {2480, 3508, 0, 63},    // 2480 / 40 = 62, made odd
      {12000, 11000, 0, 255}, // the largest window
      {600, 400, 5, 15},      // pieces 5 high ask for 10
      {4000, 4000, 200, 255}, // pieces 200 high ask for 400
  };
  for (const auto& c : cases) {
    MonoBitmap ink(c.w, c.h);
    if (c.pieceHeight)
      for (int i = 0; i < 9; ++i) ink.fillRect(10 + 20 * i, 10, 13 + 20 * i, 10 + c.pieceHeight, true);
    const int window = ChooseSauvolaWindow(ink);
    EXPECT_EQ(window, c.window) << c.w << "x" << c.h << " pieces " << c.pieceHeight;
  }
}

}  // namespace
}  // namespace zor
