/*
 * Checks the skew search on synthetic pages whose turn is known beforehand. TextPage sets rows of
 * DrawLetter shapes from a seed, Turned rotates a copy with the real turn tool, and FindSkew must
 * report that angle to within a tenth of a degree. The results depend on both the tool and the
 * search, so a change of sign or unit in just one of them fails here. Pages without text lines
 * must yield no skew, and StraighteningAngle must give exactly the estimate's turnAngle().
 */
#include "engine/scan/deskew.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "engine/scan/turn.h"

namespace zor {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

// Letter-like shapes (rings, stems, arches, bars) of stroke 3 in cells of
// 16 x 22, set in words along lines 34 apart, as a page at about 150 dpi.
void DrawLetter(MonoBitmap& page, int x, int y, int kind) {
  const int w = 14, h = 22, s = 3;
  // Round letters cover rows y + 8 to y + 20, while stems end at y + 19 because fillRect leaves
  // out its bottom row. The feet of a line thus share a base line to within one pixel.
  const int cx = x + w / 2, cy = y + 14, r = 6;
  auto ring = [&] {
    for (int yy = cy - r; yy <= cy + r; ++yy)
      for (int xx = cx - r; xx <= cx + r; ++xx) {
        const int d = (xx - cx) * (xx - cx) + (yy - cy) * (yy - cy);
        if (d <= r * r && d >= (r - s) * (r - s)) page.setPixel(xx, yy, true);
      }
  };
  switch (kind) {
    case 0:
      ring();
      break;
    case 1:  // an ascender
      page.fillRect(cx - 1, y, cx + 2, y + h - 2, true);
      break;
    case 2:  // an arch
      ring();
      // The order matters: the ring's lower half is cleared from the centre row down before the
      // two legs are drawn into that area. Clearing afterwards would wipe out the legs.
      page.fillRect(cx - r, cy, cx + r + 1, cy + r + 1, false);
      page.fillRect(cx - r, cy, cx - r + s, y + h - 2, true);
      page.fillRect(cx + r - s + 1, cy, cx + r + 1, y + h - 2, true);
      break;
    default:  // a crossed stem
      page.fillRect(cx - 1, y + 4, cx + 2, y + h - 2, true);
      page.fillRect(x + 2, cy - r, x + w - 2, cy - r + s, true);
      break;
  }
}

MonoBitmap TextPage(int w, int h, int margin, unsigned seed) {
  MonoBitmap page(w, h);
  std::mt19937 rng(seed);
  // A row is drawn only if it ends above the lower margin: height 160 with margin 20 gives rows at
  // 20, 54 and 88, while height 60 with margin 14 gives one, at 14.
  for (int y = margin; y + 22 < h - margin; y += 34)
    for (int x = margin; x + 16 < w - margin; x += 16) {
      if (rng() % 6 == 0) {
        // With the loop's own step of 16 the gap is 24 pixels.
        x += 8;  // a space between words
        continue;
      }
      DrawLetter(page, x, y, int(rng() % 4));
    }
  return page;
}

MonoBitmap Turned(MonoBitmap page, double degrees) {
  TurnPictureBy(page, degrees * kDegree, true, nullptr);
  return page;
}

// A page turned by the turn tool is found turned by the same angle, and
// turning it by turnAngle() makes it straight. The angle is the turn's own
// convention: the one a drag along a turned line asks for.
TEST(FindSkew, FindsTheTurnOfAPageWithinATenthOfADegree) {
  const MonoBitmap straight = TextPage(1000, 1300, 90, 1);
  for (double a : {-10.0, -7.3, -4.0, -2.2, -1.0, -0.5, -0.3, -0.1, 0.0, 0.1, 0.3, 0.6, 1.5, 3.1, 5.0,
                   8.4, 10.0}) {
    const MonoBitmap page = Turned(straight, a);
    const SkewEstimate e = FindSkew(page);
    ASSERT_TRUE(e.found) << a;
    EXPECT_NEAR(e.degrees, a, 0.1) << a;
    EXPECT_GE(e.confidence, kMinSkewConfidence) << a;
    if (a != 0) {
      // The angle is put as a drag of 1000 pixels across with dy in whole pixels. At 0.1 degree dy
      // is 1.75, rounded to 2, which is about 0.115 degree and well within the tolerance.
      const double dx = 1000, dy = std::round(dx * std::tan(a * kDegree));
      EXPECT_NEAR(e.turnAngle(), *TurnAngle(0, 0, int(dx), int(dy)), 0.1 * kDegree) << a;
    }
    MonoBitmap back = page;
    TurnPictureBy(back, e.turnAngle(), true, nullptr);
    const SkewEstimate after = FindSkew(back);
    ASSERT_TRUE(after.found) << a;
    EXPECT_NEAR(after.degrees, 0.0, 0.1) << a;
  }
}

TEST(FindSkew, FindsAFewShortLinesAndOneLine) {
  const struct {
    int w, h, margin;
    double degrees;
  } cases[] = {{500, 160, 20, 2.5}, {500, 160, 20, -6.0}, {900, 60, 14, 1.2}, {900, 60, 14, -3.4}};
  for (const auto& c : cases) {
    const SkewEstimate e = FindSkew(Turned(TextPage(c.w, c.h, c.margin, 2), c.degrees));
    ASSERT_TRUE(e.found) << c.w << "x" << c.h << " " << c.degrees;
    EXPECT_NEAR(e.degrees, c.degrees, 0.1) << c.w << "x" << c.h;
  }
}

TEST(FindSkew, SearchesOnlyTheRangeAskedFor) {
  const MonoBitmap page = Turned(TextPage(1000, 1000, 90, 3), 14.0);
  // The default range must leave out 14 degrees yet reach the 10 that the first test needs.
  EXPECT_FALSE(FindSkew(page).found);
  const SkewEstimate wide = FindSkew(page, SkewSearch{15});
  ASSERT_TRUE(wide.found);
  EXPECT_NEAR(wide.degrees, 14.0, 0.1);
  const SkewEstimate narrow = FindSkew(Turned(TextPage(1000, 1000, 90, 3), 1.5), SkewSearch{2});
  ASSERT_TRUE(narrow.found);
  EXPECT_NEAR(narrow.degrees, 1.5, 0.1);
}

TEST(FindSkew, PagesWithoutLinesHaveNoSkew) {
  const int w = 800, h = 1000;
  std::mt19937 rng(4);
  const MonoBitmap empty, onePixel(1, 1), blank(w, h);
  MonoBitmap noise(w, h), blobs(w, h), black(w, h), specks(w, h);
  black.fill(true);
  for (int i = 0; i < w * h / 20; ++i) noise.setPixel(int(rng() % w), int(rng() % h), true);
  for (int i = 0; i < 40; ++i) {
    const int cx = int(rng() % w), cy = int(rng() % h), r = 10 + int(rng() % 50);
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) blobs.setPixel(x, y, true);
  }
  for (int i = 0; i < 20; ++i) specks.setPixel(int(rng() % w), int(rng() % h), true);
  const struct {
    const char* name;
    const MonoBitmap& page;
  } cases[] = {{"empty", empty},            {"one pixel", onePixel},         {"blank", blank},
               {"noise", noise},            {"blobs", blobs},                {"black", black},
               {"a few specks", specks}};
  for (const auto& c : cases) {
    const SkewEstimate e = FindSkew(c.page);
    EXPECT_FALSE(e.found) << c.name;
    // Without a find both angles are exactly zero, so a caller that ignores found still asks for
    // no turn.
    EXPECT_EQ(e.degrees, 0) << c.name;
    EXPECT_EQ(e.turnAngle(), 0) << c.name;
    EXPECT_LT(e.confidence, kMinSkewConfidence) << c.name;
  }
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

TEST(StraighteningAngle, IsTheTurnBackUnlessNoPixelWouldMove) {
  const MonoBitmap straight = TextPage(1000, 1300, 90, 5);
  // A corner lies farthest from the centre, about 820 pixels, and so moves most in a turn. Half a
  // pixel there is about 0.035 degree; a turn of 0.3 degree moves it by more than 4 pixels.
  const double corner = std::hypot(1000.0, 1300.0) / 2;
  const struct {
    double degrees;
    bool turns;
  } cases[] = {{0.0, false}, {-4.0, true}, {2.0, true}, {0.3, true}};
  for (const auto& c : cases) {
    const MonoBitmap page = c.degrees == 0 ? straight : Turned(straight, c.degrees);
    const std::optional<double> theta = StraighteningAngle(page);
    ASSERT_EQ(theta.has_value(), c.turns) << c.degrees;
    if (!theta) continue;
    EXPECT_EQ(*theta, FindSkew(page).turnAngle()) << c.degrees;
    EXPECT_EQ(StraighteningAngle(FindSkew(page), page.width(), page.height()), theta) << c.degrees;
    EXPECT_GE(std::fabs(*theta) * corner, 0.5) << c.degrees;
  }
  EXPECT_FALSE(StraighteningAngle(MonoBitmap(300, 300)).has_value());
}

}  // namespace
}  // namespace zor
