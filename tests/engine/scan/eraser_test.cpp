/*
 * Checks the eraser from single presses and drags to its stored width and the width dialog's input
 * rules. The drawing tests start from an all-black bitmap, so whatever is white afterwards is what
 * was erased, and WhiteBox and WhiteCount measure it. The rectangle returned by EraseAt or
 * EraseAlong is compared with that measured area. The setting tests read and write an INI file in
 * a sandbox through the fixture's profile. The stored width is not limited on reading;
 * ClampEraserWidth brings a value into 1 to 40.
 */
#include "engine/scan/eraser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/app/profile.h"
#include "engine/core/colour_bitmap.h"
#include "engine/core/errors.h"
#include "support/sandbox.h"

namespace zor {
namespace {

MonoBitmap Black(int w, int h) {
  MonoBitmap bm(w, h);
  bm.fill(true);
  return bm;
}

// The bounding box of the white pixels, right and bottom exclusive.
TRect WhiteBox(const MonoBitmap& bm) {
  // Stays all zero when nothing is white, which equals the rectangle expected from an erasure that
  // misses the bitmap.
  TRect box{0, 0, 0, 0};
  bool any = false;
  for (int y = 0; y < bm.height(); ++y)
    for (int x = 0; x < bm.width(); ++x)
      if (!bm.isBlack(x, y)) {
        // The first white pixel sets the box outright; a minimum taken with the initial zeros
        // would pin Left and Top to 0.
        box = any ? TRect{std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                          std::max(box.Bottom, y + 1)}
                  : TRect{x, y, x + 1, y + 1};
        any = true;
      }
  return box;
}

std::size_t WhiteCount(const MonoBitmap& bm) {
  return std::size_t(bm.width()) * bm.height() - bm.countBlack();
}

TEST(EraseAt, SquareOrPixelByWidthAndCtrl) {
  // The square reaches half the width, rounded down, to each side of the position, with the far
  // edge exclusive: width 5 gives 2, so columns 18 to 21 and a side of 4. Ctrl, or a width below
  // 2, gives a single pixel.
  struct Case {
    int width;
    bool ctrl;
    int side;   // of the erased square
    int left;   // its left (and top) edge for the position (20, 20)
  } cases[] = {
      {5, false, 4, 18},  {4, false, 4, 18}, {6, false, 6, 17}, {2, false, 2, 19},
      {3, false, 2, 19},  {40, false, 40, 0}, {1, false, 1, 20}, {0, false, 1, 20},
      {-7, false, 1, 20}, {5, true, 1, 20},  {40, true, 1, 20},
  };
  for (const Case& c : cases) {
    MonoBitmap bm = Black(41, 41);
    const TRect r = EraseAt(bm, 20, 20, c.width, c.ctrl);
    const TRect want{c.left, c.left, c.left + c.side, c.left + c.side};
    EXPECT_EQ(WhiteBox(bm), want) << "width " << c.width << (c.ctrl ? " ctrl" : "");
    // The box alone would miss holes; a count equal to its area proves the square is solid.
    EXPECT_EQ(WhiteCount(bm), std::size_t(c.side) * c.side) << "width " << c.width;
    EXPECT_EQ(r, want) << "width " << c.width;
  }
}

TEST(EraseAt, ClippedToTheBitmap) {
  // The expected square is cut at the edges, not shifted: at (-2, 10) width 6 spans columns -5 to
  // 0, of which only column 0 remains.
  struct Case {
    int x, y, width;
    TRect want;
  } cases[] = {
      {0, 0, 10, {0, 0, 5, 5}},
      {29, 19, 10, {24, 14, 30, 20}},
      {-2, 10, 6, {0, 7, 1, 13}},
      {40, 10, 6, {0, 0, 0, 0}},
      {-1, -1, 1, {0, 0, 0, 0}},
      {5, 5, 32767, {0, 0, 30, 20}},
  };
  for (const Case& c : cases) {
    MonoBitmap bm = Black(30, 20);
    const TRect r = EraseAt(bm, c.x, c.y, c.width, false);
    EXPECT_EQ(r, c.want) << c.x << "," << c.y << " width " << c.width;
    EXPECT_EQ(WhiteBox(bm), c.want) << c.x << "," << c.y << " width " << c.width;
    EXPECT_EQ(WhiteCount(bm), std::size_t(c.want.Right - c.want.Left) * (c.want.Bottom - c.want.Top));
  }
}

TEST(EraseAt, ColourPictureBecomesWhiteOnlyInTheSquare) {
  const Rgb ink = MakeRgb(200, 10, 10);
  Picture picture(ColourBitmap(12, 12, ink));
  EraseAt(picture, 6, 6, 4, false);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool inside = x >= 4 && x < 8 && y >= 4 && y < 8;
      ASSERT_EQ(picture.pixel(x, y), inside ? kWhite : ink) << x << "," << y;
    }
}

// Ctrl-erasing along a drag clears one pixel per step of the longer axis,
// each next to the one before, none farther than half a pixel from the line.
TEST(EraseAlong, SinglePixelsFollowTheLine) {
  struct Case {
    TPoint from, to;
  } cases[] = {
      {{3, 3}, {60, 20}}, {{60, 20}, {3, 3}}, {{10, 2}, {14, 45}}, {{50, 40}, {5, 41}},
      {{7, 7}, {7, 7}},   {{0, 30}, {63, 0}}, {{20, 5}, {20, 40}},
  };
  for (const Case& c : cases) {
    MonoBitmap bm = Black(64, 48);
    EraseAlong(bm, c.from, c.to, 9, true);
    const int dx = c.to.x - c.from.x, dy = c.to.y - c.from.y;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    // One pixel for each step plus the starting one: (3, 3) to (60, 20) gives 57 + 1 = 58. Equal
    // end points give one pixel.
    EXPECT_EQ(WhiteCount(bm), std::size_t(steps) + 1);
    EXPECT_FALSE(bm.isBlack(c.from.x, c.from.y));
    EXPECT_FALSE(bm.isBlack(c.to.x, c.to.y));
    const double len = std::hypot(dx, dy);
    for (int y = 0; y < bm.height(); ++y)
      for (int x = 0; x < bm.width(); ++x) {
        if (bm.isBlack(x, y) || len == 0) continue;
        // Distance along the minor axis from the ideal line.
        const double cross = std::fabs(double(x - c.from.x) * dy - double(y - c.from.y) * dx);
        // Dividing the cross product by the longer side, not by the length, gives the offset along
        // the minor axis. Rounding to whole pixels keeps that within one half; the small addend
        // absorbs floating-point error.
        EXPECT_LE(cross / std::max(std::abs(dx), std::abs(dy)), 0.5 + 1e-9) << x << "," << y;
        // Each pixel but the last has a neighbour one step nearer the end.
        if (x == c.to.x && y == c.to.y) continue;
        // Nearness is the larger of the two axis distances, so a diagonal step counts as one.
        bool next = false;
        for (int ny = y - 1; ny <= y + 1; ++ny)
          for (int nx = x - 1; nx <= x + 1; ++nx)
            if ((nx != x || ny != y) && !bm.isBlack(nx, ny) &&
                std::max(std::abs(c.to.x - nx), std::abs(c.to.y - ny)) ==
                    std::max(std::abs(c.to.x - x), std::abs(c.to.y - y)) - 1)
              next = true;
        EXPECT_TRUE(next) << "gap after " << x << "," << y;
      }
  }
}

// A fast drag (two mouse positions far apart) leaves no ink near its path.
TEST(EraseAlong, FastDragLeavesNoInkBetweenSquares) {
  struct Case {
    TPoint from, to;
  } cases[] = {{{10, 10}, {110, 47}}, {{100, 5}, {90, 70}}, {{5, 60}, {115, 12}}, {{60, 60}, {61, 8}}};
  for (const Case& c : cases) {
    MonoBitmap bm = Black(120, 75);
    const TRect r = EraseAlong(bm, c.from, c.to, 6, false);
    EXPECT_EQ(r, WhiteBox(bm));
    // The longest drag here is 110 pixels along its main axis, so 1001 samples lie far less than a
    // pixel apart and leave no stretch of the path untested.
    for (int i = 0; i <= 1000; ++i) {
      const double t = i / 1000.0;
      const int x = int(std::lround(c.from.x + t * (c.to.x - c.from.x)));
      const int y = int(std::lround(c.from.y + t * (c.to.y - c.from.y)));
      for (int yy = y - 1; yy <= y + 1; ++yy)
        for (int xx = x - 1; xx <= x + 1; ++xx)
          ASSERT_FALSE(bm.isBlack(xx, yy)) << "ink at " << xx << "," << yy << " on the path";
    }
    // Both end squares as a press there would erase them.
    MonoBitmap ends = Black(120, 75);
    EraseAt(ends, c.from.x, c.from.y, 6, false);
    EraseAt(ends, c.to.x, c.to.y, 6, false);
    for (int y = 0; y < 75; ++y)
      for (int x = 0; x < 120; ++x)
        if (!ends.isBlack(x, y)) {
          ASSERT_FALSE(bm.isBlack(x, y)) << x << "," << y;
        }
  }
}

TEST(EraseAlong, OffThePictureChangesNothing) {
  MonoBitmap bm = Black(20, 20);
  EXPECT_EQ(EraseAlong(bm, TPoint{-50, -50}, TPoint{-10, 100}, 6, false), (TRect{0, 0, 0, 0}));
  EXPECT_EQ(WhiteCount(bm), 0u);
}

class RubberWidthSetting : public ::testing::Test {
 protected:
  void SetUp() override {
    profile.SetFileName((box / "WIN.INI").string());
    profile.SetSection("Zorbalin");
  }
  // Declared before profile and so destroyed after it: the sandbox outlives the profile that
  // points into it.
  test::Sandbox box;
  TProfile profile;
};

TEST_F(RubberWidthSetting, ReadsTheKeyWithDefaultFive) {
  EXPECT_EQ(ReadRubberWidth(profile), 5);
  // Text that is no number reads as 0, not as the default 5. A value too large for 16 bits wraps:
  // 70000 - 65536 = 4464.
  struct Case {
    const char* text;
    int want;
  } cases[] = {{"12", 12}, {"0", 0}, {"77", 77}, {"-3", -3}, {"abc", 0}, {"true", 1}, {"70000", 4464}};
  for (const Case& c : cases) {
    box.writeFile("WIN.INI", std::string("[Zorbalin]\nRubberWidth=") + c.text + "\n");
    EXPECT_EQ(ReadRubberWidth(profile), c.want) << c.text;
  }
}

TEST_F(RubberWidthSetting, WriteThenRead) {
  // Another entry is made current first, so the write has to select its own key.
  profile.SetEntry("Other");
  WriteRubberWidth(17, profile);
  EXPECT_NE(box.readFile("WIN.INI").find("RubberWidth=17"), std::string::npos);
  EXPECT_EQ(ReadRubberWidth(profile), 17);
}

TEST(EraserWidthDialog, ClampsTheShownValue) {
  for (const auto& [in, want] : {std::pair{-5, 1}, {0, 1}, {1, 1}, {5, 5}, {40, 40}, {41, 40}, {99, 40}})
    EXPECT_EQ(ClampEraserWidth(in), want) << in;
}

TEST(EraserWidthDialog, AcceptsDigitsAndBackspaceOnly) {
  for (char32_t k = 0; k < 128; ++k)
    EXPECT_EQ(EraserWidthKeyAccepted(k), (k >= '0' && k <= '9') || k == 8) << int(k);
  EXPECT_FALSE(EraserWidthKeyAccepted(U'\u0663'));  // an Arabic-Indic digit
}

TEST(EraserWidthDialog, FieldText) {
  // Empty text gives no value, which is distinct from a typed 0.
  EXPECT_FALSE(EraserWidthFromText("").has_value());
  EXPECT_EQ(EraserWidthFromText("0"), 0);
  EXPECT_EQ(EraserWidthFromText("99"), 99);
  EXPECT_EQ(EraserWidthFromText("007"), 7);
  // The largest int is still accepted; one more must throw, not wrap to a negative number.
  EXPECT_EQ(EraserWidthFromText("2147483647"), 2147483647);
  for (const char* bad : {"2147483648", "99999999999999", "12a", "+-3", "+"})
    EXPECT_THROW(EraserWidthFromText(bad), ZorError) << bad;
}

}  // namespace
}  // namespace zor
