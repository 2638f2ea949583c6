// The references below must round exactly as the turn does, so they are
// compiled without fused multiply-adds as well.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include "engine/scan/turn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/text_table.h"
#include "engine/core/progress.h"

namespace zor {
namespace {

// ---- plain per-pixel references, written straight from the rules ----

void ReferenceRotate(const MonoBitmap& src, MonoBitmap& dst, double theta, int ox, int oy) {
  // The centre is half the size by integer division, so it is a whole pixel: 2 for a width of 5.
  // The offsets rx and ry count from it in steps of 1.0 and stay exact whole numbers.
  const int hx = src.width() / 2, hy = src.height() / 2;
  const double c = std::cos(theta), s = std::sin(theta);
  double ry = -hy;
  for (int y = 0; y < src.height(); ++y) {
    double rx = -hx;
    for (int x = 0; x < src.width(); ++x) {
      if (src.isBlack(x, y)) {
        // The offset is rounded before the centre is added, and the order matters because halves
        // go to the even number. With hx = 1 an offset of 0.5 rounds to 0 and gives 1, while
        // rounding the sum 1.5 would give 2.
        const int X = ox + hx + int(std::nearbyint(rx * c - ry * s));
        const int Y = oy + hy + int(std::nearbyint(ry * c + rx * s));
        dst.setPixel(X, Y, true);  // clips
      }
      rx += 1.0;
    }
    ry += 1.0;
  }
}

// In place, left to right, the filled pixel counting as black afterwards.
void ReferenceCloseGaps(MonoBitmap& bm) {
  // Row 0 and column 0 are left out, so they never change. A gap is filled only if the pixel to
  // its right is already black, so that next pixel is no gap itself and one fill cannot set off
  // another.
  for (int y = 1; y < bm.height(); ++y)
    for (int x = 1; x < bm.width(); ++x)
      if (!bm.isBlack(x, y) && bm.isBlack(x - 1, y) && bm.isBlack(x + 1, y)) bm.setPixel(x, y, true);
}

// The expected result of a whole turn: size from the four turned corners, then the mapping, then
// the gap pass if asked for. For 5x3 and -pi/2 the centre is (2,1), the corners span x from 1 to 4
// and y from -2 to 3, and the new bitmap is 3x5.
MonoBitmap ReferenceTurn(const MonoBitmap& pic, double theta, bool gaps) {
  const int w = pic.width(), h = pic.height();
  const double c = std::cos(theta), s = std::sin(theta);
  const int cx = w / 2, cy = h / 2;
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  const int cornersX[4] = {0, w, w, 0}, cornersY[4] = {0, 0, h, h};
  for (int i = 0; i < 4; ++i) {
    const int x = int(std::nearbyint((cornersX[i] - cx) * c - (cornersY[i] - cy) * s)) + cx;
    const int y = int(std::nearbyint((cornersY[i] - cy) * c + (cornersX[i] - cx) * s)) + cy;
    // The first corner sets all four limits. Without the i == 0 test the starting zeros would
    // count as a corner and could make the bitmap too large.
    if (i == 0 || x < minX) minX = x;
    if (i == 0 || y < minY) minY = y;
    if (i == 0 || x > maxX) maxX = x;
    if (i == 0 || y > maxY) maxY = y;
  }
  MonoBitmap out(maxX - minX, maxY - minY);
  // Half the growth on each side centres the picture. The division truncates towards zero, also
  // when a side shrinks: 5x3 turned into 3x5 gives offsets of -1 and 1, and a loss of 3 would give
  // -1, not -2.
  ReferenceRotate(pic, out, theta, (out.width() - w) / 2, (out.height() - h) / 2);
  if (gaps) ReferenceCloseGaps(out);
  return out;
}

// One draw is made for each pixel, row by row, so the content depends on the seed and on
// everything drawn from rng before. An added draw earlier in a test changes all its later bitmaps.
MonoBitmap RandomBitmap(std::mt19937& rng, int w, int h, double ink) {
  MonoBitmap bm(w, h);
  std::bernoulli_distribution black(ink);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (black(rng)) bm.setPixel(x, y, true);
  return bm;
}

// Rows of '#' (black) and '.' (white).
MonoBitmap FromRows(const std::vector<std::string>& rows) {
  // The width comes from the first row, and the other rows must be at least as long because their
  // characters are read without a bounds check. An empty list gives a 0x0 bitmap.
  MonoBitmap bm(rows.empty() ? 0 : int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < bm.height(); ++y)
    for (int x = 0; x < bm.width(); ++x) bm.setPixel(x, y, rows[size_t(y)][size_t(x)] == '#');
  return bm;
}

// The way back from FromRows for a single row, so that a failed comparison prints the pattern
// itself.
std::string RowText(const MonoBitmap& bm, int y) {
  std::string s;
  for (int x = 0; x < bm.width(); ++x) s += bm.isBlack(x, y) ? '#' : '.';
  return s;
}

// A progress window that records what it is told and can be set to press
// Abort after a given number of position updates or steps.
class FakeProgress : public IProgress {
 public:
  // Only the abort flag and the position are cleared. The abort limits and the recorded counts
  // survive, which lets a test set a limit before the turn, although the turn resets the window
  // when it starts.
  void Reset() override {
    ++resets;
    aborted = false;
    position = 0;
  }
  void SetMessage(const std::string& text) override { message = text; }
  void SetMinimum(std::int32_t v) override { minimum = v; }
  void SetMaximum(std::int32_t v) override { maximum = v; }
  void SetPosition(std::int32_t v) override {
    position = v;
    positions.push_back(v);
    // The flag goes up during the call that reaches the limit. The code under test notices it only
    // when it next asks Aborted().
    if (abortAfterPositions >= 0 && int(positions.size()) >= abortAfterPositions) aborted = true;
  }
  // A step moves the position as well as being counted, so the final position shows both passes
  // together, while `positions` holds only the explicit updates.
  void Step() override {
    ++position;
    ++steps;
    if (abortAfterSteps >= 0 && steps >= abortAfterSteps) aborted = true;
  }
  void SetBarColour(Rgb) override {}
  void SetBackgroundColour(Rgb) override {}
  void Show() override {
    ++shows;
    visible = true;
  }
  void Hide() override {
    ++hides;
    visible = false;
  }
  bool Aborted() const override { return aborted; }

  // A negative limit means that Abort is never pressed by that count.
  int abortAfterPositions = -1;
  int abortAfterSteps = -1;
  bool aborted = false;
  bool visible = false;
  int resets = 0, shows = 0, hides = 0, steps = 0;
  // The limits start at -1 so that an expected minimum of 0 proves that SetMinimum was called.
  std::int32_t minimum = -1, maximum = -1, position = 0;
  std::vector<std::int32_t> positions;
  std::string message;
};

// Stands for windows that are disabled during a long operation. The count is needed besides the
// flag: `enabled` is true both after a proper start and end and when nothing was reported at all.
struct FakeEnabled : ILongOperationObserver {
  void LongOperationStarted() override {
    enabled = false;
    ++changes;
  }
  void LongOperationEnded() override {
    enabled = true;
    ++changes;
  }
  bool enabled = true;
  int changes = 0;
};

// ---- the angle of a drag ----

TEST(TurnAngle, NoTurnForAClickOrADragStraightRight) {
  // No value is returned, rather than an angle of 0, both for a drag without length and for one
  // that already points right. Callers must test the result before using it.
  EXPECT_FALSE(TurnAngle(10, 10, 10, 10).has_value());
  EXPECT_FALSE(TurnAngle(10, 10, 50, 10).has_value());
  EXPECT_FALSE(TurnAngle(-5, 3, 1000, 3).has_value());
}

// y grows downwards and a point turns to (x cos - y sin, y cos + x sin). A drag down by 15
// therefore needs -pi/2: its new x is -15 * sin(-pi/2) = 15. Leftward drags get kTurnHalfTurn on
// top of the arctangent, as the last case shows.
TEST(TurnAngle, VerticalAndLeftwardDrags) {
  struct Case {
    int x0, y0, x1, y1;
    double want;
  } cases[] = {
      {5, 5, 5, 20, -std::numbers::pi / 2},  // down
      {5, 20, 5, 5, std::numbers::pi / 2},   // up
      {30, 7, 2, 7, kTurnHalfTurn},          // leftwards: the constant, not pi
      {0, 0, 10, 10, -std::numbers::pi / 4},
      {0, 0, 10, -10, std::numbers::pi / 4},
      {10, 10, 0, 0, -std::numbers::pi / 4 + kTurnHalfTurn},
  };
  for (const Case& c : cases) {
    const auto theta = TurnAngle(c.x0, c.y0, c.x1, c.y1);
    ASSERT_TRUE(theta.has_value()) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    EXPECT_DOUBLE_EQ(*theta, c.want) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
  }
  // EXPECT_DOUBLE_EQ accepts a few units in the last place, so the exact comparison is made
  // separately.
  EXPECT_EQ(*TurnAngle(30, 7, 2, 7), kTurnHalfTurn);
}

// Whatever the drag, turning its direction by the angle points it along the
// positive x axis.
TEST(TurnAngle, CarriesTheDragOntoThePositiveXAxis) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(-300, 300);
  for (int i = 0; i < 2000; ++i) {
    const int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
    const auto theta = TurnAngle(x0, y0, x1, y1);
    if (x0 == x1 && y0 == y1) {
      EXPECT_FALSE(theta.has_value());
      continue;
    }
    if (y0 == y1 && x1 > x0) {
      EXPECT_FALSE(theta.has_value());
      continue;
    }
    ASSERT_TRUE(theta.has_value());
    const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    const double c = std::cos(*theta), s = std::sin(*theta);
    // Dividing by the length makes the tolerance the same for short and long drags. After the turn
    // the unit vector must be (1, 0); checking x for 1 and not just y for 0 rules out an angle
    // that is off by a half turn.
    EXPECT_NEAR((dx * c - dy * s) / len, 1.0, 1e-9);
    EXPECT_NEAR((dy * c + dx * s) / len, 0.0, 1e-9);
  }
}

// ---- the new size ----

TEST(RotatedBounds, QuarterAndHalfTurnsSwapOrKeepTheSides) {
  // The sizes mix odd and even sides because the centre is found by integer division. Only the
  // differences of the edges are compared, since the turned rectangle need not start at 0.
  for (const auto& [w, h] : {std::pair{5, 3}, {4, 2}, {64, 65}, {1, 1}, {100, 37}}) {
    const TRect down = RotatedBounds(TRect{0, 0, w, h}, -std::numbers::pi / 2);
    EXPECT_EQ(down.Right - down.Left, h) << w << "x" << h;
    EXPECT_EQ(down.Bottom - down.Top, w) << w << "x" << h;
    const TRect up = RotatedBounds(TRect{0, 0, w, h}, std::numbers::pi / 2);
    EXPECT_EQ(up.Right - up.Left, h);
    EXPECT_EQ(up.Bottom - up.Top, w);
    const TRect half = RotatedBounds(TRect{0, 0, w, h}, kTurnHalfTurn);
    EXPECT_EQ(half.Right - half.Left, w);
    EXPECT_EQ(half.Bottom - half.Top, h);
  }
}

TEST(RotatedBounds, FortyFiveDegreesGivesTheDiagonalSpan) {
  for (const auto& [w, h] : {std::pair{40, 20}, {301, 99}, {1000, 1000}, {7, 500}}) {
    const TRect r = RotatedBounds(TRect{0, 0, w, h}, -std::numbers::pi / 4);
    // At 45 degrees both sides measure (w + h) / sqrt(2), which is 42.4 for 40x20. Each edge is
    // rounded by up to 0.5, so a side can be off by 1, and 1.5 leaves a little room.
    const double want = (w + h) / std::sqrt(2.0);
    EXPECT_NEAR(r.Right - r.Left, want, 1.5) << w << "x" << h;
    EXPECT_NEAR(r.Bottom - r.Top, want, 1.5) << w << "x" << h;
  }
}

TEST(RotatedBounds, CentreIsHalfTheSizeNotTheMidpoint) {
  // The centre is (Right - Left) div 2, not the rectangle's middle, so an
  // offset rectangle does not turn about its own middle.
  const TRect r{10, 20, 14, 22};
  const double theta = 0.3;
  const double c = std::cos(theta), s = std::sin(theta);
  // For this rectangle the centre is (2,1), while its middle would be (12,21). Corner (10,20) is
  // thus (8,19) away from the centre, turns to about (2.03, 20.52), rounds to (2,21) and ends at
  // (4,22).
  const int cx = 2, cy = 1;
  const int xs[] = {10, 14, 14, 10}, ys[] = {20, 20, 22, 22};
  // The limits start inside out, so the first corner replaces all four of them.
  TRect want{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
  for (int i = 0; i < 4; ++i) {
    const int x = int(std::nearbyint((xs[i] - cx) * c - (ys[i] - cy) * s)) + cx;
    const int y = int(std::nearbyint((ys[i] - cy) * c + (xs[i] - cx) * s)) + cy;
    want = TRect{std::min(want.Left, x), std::min(want.Top, y), std::max(want.Right, x),
                 std::max(want.Bottom, y)};
  }
  EXPECT_EQ(RotatedBounds(r, theta), want);
}

// ---- whole turns with exact expectations ----

TEST(TurnPicture, QuarterTurnsMapPixelsExactly) {
  std::mt19937 rng(3);
  // Both sides are odd in every size, so the centre is the middle pixel and the mapping is
  // symmetrical. The sizes also cover rows longer than one 64-bit word and pictures a single pixel
  // wide or high.
  for (const auto& [w, h] : {std::pair{5, 3}, {67, 129}, {1, 9}, {129, 1}}) {
    const MonoBitmap src = RandomBitmap(rng, w, h, 0.4);
    // Down: the dragged direction (down) becomes right.
    MonoBitmap down = src;
    // Shift is not held, yet the pixels can be compared exactly, because a vertical drag has no
    // gap pass.
    ASSERT_EQ(TurnPicture(down, 3, 3, 3, 40, false, nullptr), TurnOutcome::Turned);
    ASSERT_EQ(down.width(), h);
    ASSERT_EQ(down.height(), w);
    // Up: up becomes right.
    MonoBitmap up = src;
    ASSERT_EQ(TurnPicture(up, 3, 40, 3, 3, false, nullptr), TurnOutcome::Turned);
    ASSERT_EQ(up.width(), h);
    ASSERT_EQ(up.height(), w);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // For 5x3 the pixel (0,0) goes to (0,4) when the drag was down and to (2,0) when it was
        // up.
        ASSERT_EQ(down.isBlack(y, w - 1 - x), src.isBlack(x, y)) << w << "x" << h << " at " << x << "," << y;
        ASSERT_EQ(up.isBlack(h - 1 - y, x), src.isBlack(x, y)) << w << "x" << h << " at " << x << "," << y;
      }
  }
}

TEST(TurnPicture, LeftwardDragTurnsByAHalfTurn) {
  std::mt19937 rng(4);
  // Odd sides keep the half turn symmetrical: with a width of 71 the centre is column 35, and
  // column 0, 35 to its left, lands on column 70.
  const int w = 71, h = 33;
  const MonoBitmap src = RandomBitmap(rng, w, h, 0.3);
  MonoBitmap flipped(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) flipped.setPixel(w - 1 - x, h - 1 - y, src.isBlack(x, y));

  MonoBitmap noGaps = src;  // Shift held: the turn alone
  ASSERT_EQ(TurnPicture(noGaps, 50, 10, 5, 10, true, nullptr), TurnOutcome::Turned);
  EXPECT_TRUE(noGaps == flipped);

  MonoBitmap withGaps = src;
  ASSERT_EQ(TurnPicture(withGaps, 50, 10, 5, 10, false, nullptr), TurnOutcome::Turned);
  MonoBitmap want = flipped;
  ReferenceCloseGaps(want);
  EXPECT_TRUE(withGaps == want);
  // Without this check the test would also pass on a picture in which there was no gap to fill.
  EXPECT_FALSE(withGaps == flipped) << "the gap pass should have filled something";
}

// Whether there is an angle must be settled before the progress window or the observer is touched;
// otherwise a plain click would flash a window and disable the others.
TEST(TurnPicture, NoChangeLeavesPictureAndProgressAlone) {
  std::mt19937 rng(5);
  const MonoBitmap src = RandomBitmap(rng, 20, 10, 0.5);
  for (const auto& [x0, y0, x1, y1] : {std::array{4, 4, 4, 4}, std::array{4, 4, 19, 4}}) {
    MonoBitmap pic = src;
    FakeProgress progress;
    FakeEnabled windows;
    EXPECT_EQ(TurnPicture(pic, x0, y0, x1, y1, false, &progress, &windows),
              TurnOutcome::NoChange);
    EXPECT_TRUE(pic == src);
    EXPECT_EQ(progress.resets + progress.shows, 0);
    EXPECT_EQ(windows.changes, 0);
  }
}

// ---- the gap pass ----

TEST(CloseGaps, Rules) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"#.#", "###"},
      {"#.#.#", "#####"},         // each gap has black on both sides
      {"#..#", "#..#"},           // two-pixel gaps stay
      {".#.#", ".###"},           // column 0 never fills
      {"#.#.", "###."},           // nothing black beyond the right edge
      {"##.##...#.", "#####...#."},
      {".", "."},
  };
  for (const Case& c : cases) {
    // Row 0 carries the same pattern and must stay as it is.
    MonoBitmap bm = FromRows({c.before, c.before, c.before});
    // Three equal rows show in one call that the top row is exempt and that each row below is
    // treated alone.
    CloseGaps(bm);
    EXPECT_EQ(RowText(bm, 0), c.before);
    EXPECT_EQ(RowText(bm, 1), c.after) << c.before;
    EXPECT_EQ(RowText(bm, 2), c.after) << c.before;
  }
}

TEST(CloseGaps, GapsAtWordEdges) {
  // The gaps lie around the edges of 64-bit words, where a neighbour is in another word: the gap
  // at 63 has its right neighbour in the next word, and the one at 64 has its left neighbour in
  // the word before. The ink is in row 1 because row 0 is never filled.
  for (int gap : {1, 62, 63, 64, 65, 127, 128, 190}) {
    MonoBitmap bm(192, 2);
    bm.setPixel(gap - 1, 1, true);
    bm.setPixel(gap + 1, 1, true);
    CloseGaps(bm);
    EXPECT_TRUE(bm.isBlack(gap, 1)) << gap;
    EXPECT_EQ(bm.countBlack(), 3u) << gap;
  }
  // The last column, with ink just before it and a padding bit after it.
  for (int w : {64, 65, 100, 128}) {
    MonoBitmap bm(w, 2);
    bm.setPixel(w - 2, 1, true);
    CloseGaps(bm);
    // The last column has ink on its left only, and what lies past the edge counts as white, so it
    // must stay empty at a full word as well as inside one.
    EXPECT_EQ(bm.countBlack(), 1u) << w;
  }
}

TEST(CloseGaps, MatchesInPlaceReferenceOnRandomBitmaps) {
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    // Widths up to 260 take a row through one to five words. A height of 1 is included, where
    // nothing may change.
    const int w = 1 + int(rng() % 260), h = 1 + int(rng() % 6);
    const double ink = std::uniform_real_distribution<double>(0.2, 0.8)(rng);
    MonoBitmap bm = RandomBitmap(rng, w, h, ink);
    MonoBitmap want = bm;
    ReferenceCloseGaps(want);
    CloseGaps(bm);
    ASSERT_TRUE(bm == want) << w << "x" << h << " round " << round;
  }
}

// ---- the forward mapping against the reference ----

TEST(RotateForward, MatchesPerPixelReference) {
  std::mt19937 rng(13);
  std::uniform_real_distribution<double> angle(-4.0, 4.0);
  for (int round = 0; round < 200; ++round) {
    const int w = 1 + int(rng() % 150), h = 1 + int(rng() % 90);
    const MonoBitmap src = RandomBitmap(rng, w, h, 0.3);
    double theta = angle(rng);
    // Every tenth round takes a multiple of pi/4, from 0 to 7 pi/4, since random angles would
    // hardly ever hit these exact directions.
    if (round % 10 == 0) theta = (round / 10 % 8) * std::numbers::pi / 4;  // exact octants too
    // A destination smaller or larger than needed, offsets that push ink out.
    const int dw = 1 + int(rng() % 200), dh = 1 + int(rng() % 200);
    const int ox = int(rng() % 80) - 40, oy = int(rng() % 80) - 40;
    MonoBitmap got(dw, dh), want(dw, dh);
    RotateForward(src, got, theta, ox, oy);
    ReferenceRotate(src, want, theta, ox, oy);
    ASSERT_TRUE(got == want) << "round " << round << " theta " << theta;
  }
}

// With sin theta exactly 0.5 the centre column lands on halves:
// nearest(-ry * 0.5) for odd ry, which must go to the even neighbour.
TEST(RotateForward, HalvesGoToTheEvenNeighbour) {
  double theta = std::numbers::pi / 6;
  // Going back 200 representable values and then searching up to 400 forward covers both sides of
  // pi/6. The search is needed because the sine of the double nearest to pi/6 need not come out as
  // exactly 0.5.
  for (int i = 0; i < 200; ++i) theta = std::nextafter(theta, 0.0);
  bool found = false;
  for (int i = 0; i < 400 && !found; ++i) {
    if (std::sin(theta) == 0.5) found = true;
    else theta = std::nextafter(theta, 1.0);
  }
  ASSERT_TRUE(found) << "no angle near 30 degrees with a sine of exactly 0.5";
  const int w = 21, h = 21, hx = 10, hy = 10, off = 15;
  MonoBitmap src(w, h);
  // Only the centre column is black, so rx is 0 and the new x depends on -ry * 0.5 alone.
  for (int y = 0; y < h; ++y) src.setPixel(hx, y, true);
  MonoBitmap got(60, 60);
  RotateForward(src, got, theta, off, off);
  const double c = std::cos(theta);
  // For ry = 1, 3, 5 and 7 the exact offsets are -0.5, -1.5, -2.5 and -3.5. Rounding to even gives
  // 0, -2, -2 and -4; rounding away from zero would give -1, -2, -3 and -4, so ry = 1 and 5 tell
  // the two apart.
  for (const auto& [ry, roundedX] : {std::pair{1, 0}, {3, -2}, {5, -2}, {7, -4}, {-1, 0}, {-3, 2}, {-5, 2}}) {
    const int y = off + hy + int(std::nearbyint(ry * c));
    EXPECT_TRUE(got.isBlack(off + hx + roundedX, y)) << "ry " << ry;
  }
  MonoBitmap want(60, 60);
  ReferenceRotate(src, want, theta, off, off);
  EXPECT_TRUE(got == want);
}

// Shallow turns either way, the usual deskew, on wide rows with dense and
// sparse ink: the cases where whole pieces of rows move at once.
TEST(RotateForward, ShallowTurnsMatchPerPixelReference) {
  std::mt19937 rng(31);
  for (int round = 0; round < 120; ++round) {
    const int w = 1 + int(rng() % 900), h = 1 + int(rng() % 40);
    const double ink = round % 3 == 0 ? 0.9 : (round % 3 == 1 ? 0.05 : 0.4);
    const MonoBitmap src = RandomBitmap(rng, w, h, ink);
    const int dy = int(rng() % 401) - 200;  // up to about 11 degrees
    // A dy of 0 would be a drag straight right, for which TurnAngle returns nothing to
    // dereference, so it becomes 1.
    double theta = *TurnAngle(0, 0, 1000, dy == 0 ? 1 : dy);
    if (round % 4 == 3) theta += kTurnHalfTurn;  // leftward drags
    // These angles are so small that even 450 columns from the centre the shift is far below half
    // a pixel. Each row must then move as a whole, without a break.
    if (round % 17 == 0) theta = 1e-7 * (round + 1);
    const int dw = w + int(rng() % 60), dh = h + int(rng() % 200);
    const int ox = int(rng() % 50) - 25, oy = int(rng() % 120) - 20;
    MonoBitmap got(dw, dh), want(dw, dh);
    RotateForward(src, got, theta, ox, oy);
    ReferenceRotate(src, want, theta, ox, oy);
    ASSERT_TRUE(got == want) << "round " << round << " " << w << "x" << h << " theta " << theta;
  }
}

TEST(RotateForward, KeepsInkAlreadyInTheDestination) {
  MonoBitmap src(10, 10), dst(20, 20);
  dst.setPixel(0, 0, true);
  // Pixel (5,5) is the centre of a 10x10 source, so at any angle it lands on offset plus centre,
  // here (10,10). That keeps it apart from the ink already at (0,0), and two black pixels prove
  // that the mapping adds ink without clearing the rest.
  src.setPixel(5, 5, true);
  RotateForward(src, dst, 0.2, 5, 5);
  EXPECT_TRUE(dst.isBlack(0, 0));
  EXPECT_EQ(dst.countBlack(), 2u);
}

TEST(TurnPicture, MatchesReferenceForRandomDrags) {
  std::mt19937 rng(17);
  // The drag may start or end outside the picture, as only its direction counts.
  std::uniform_int_distribution<int> coord(-50, 250);
  for (int round = 0; round < 150; ++round) {
    const int w = 1 + int(rng() % 140), h = 1 + int(rng() % 140);
    const MonoBitmap src = RandomBitmap(rng, w, h, 0.15);
    const int x0 = coord(rng), y0 = coord(rng);
    int x1 = coord(rng), y1 = coord(rng);
    if (round % 7 == 0) x1 = x0;  // vertical drags skip the gap pass
    const bool shift = round % 3 == 0;
    const auto theta = TurnAngle(x0, y0, x1, y1);
    MonoBitmap pic = src;
    const TurnOutcome outcome = TurnPicture(pic, x0, y0, x1, y1, shift, nullptr);
    if (!theta) {
      EXPECT_EQ(outcome, TurnOutcome::NoChange);
      EXPECT_TRUE(pic == src);
      continue;
    }
    ASSERT_EQ(outcome, TurnOutcome::Turned);
    // The gap pass is expected only without Shift and for a drag that is not vertical. This is the
    // same condition that TurnPicture has to work out from the raw coordinates.
    const MonoBitmap want = ReferenceTurn(src, *theta, !shift && x1 != x0);
    ASSERT_TRUE(pic == want) << "round " << round << ": " << w << "x" << h << " drag " << x0 << ","
                             << y0 << " -> " << x1 << "," << y1 << (shift ? " shift" : "");
  }
}

// ---- progress and abort ----

TEST(TurnPicture, ReportsProgressPerRowOfBothPasses) {
  std::mt19937 rng(19);
  const MonoBitmap src = RandomBitmap(rng, 60, 40, 0.2);
  struct Case {
    int x1, y1;
    bool shift;
    bool gaps;
  } cases[] = {{100, 30, false, true}, {100, 30, true, false}, {0, 90, false, false}};
  // The three cases are a slanted drag, the same drag with Shift, and a vertical one. Only the
  // first has a gap pass, and so only there does the maximum include the rows of the new picture.
  for (const Case& c : cases) {
    MonoBitmap pic = src;
    FakeProgress progress;
    FakeEnabled windows;
    ASSERT_EQ(TurnPicture(pic, 0, 0, c.x1, c.y1, c.shift, &progress, &windows),
              TurnOutcome::Turned);
    EXPECT_EQ(progress.resets, 1);
    EXPECT_EQ(progress.message, LoadText(1050));
    EXPECT_EQ(progress.minimum, 0);
    const int hh = pic.height();
    EXPECT_EQ(progress.maximum, c.gaps ? 40 + hh : 40);
    std::vector<std::int32_t> rows(40);
    for (int y = 0; y < 40; ++y) rows[size_t(y)] = y;
    EXPECT_EQ(progress.positions, rows);
    // The gap pass makes one step fewer than there are rows, since row 0 has nothing to do. The
    // last position is therefore 39 + hh - 1, a little below the maximum of 40 + hh.
    EXPECT_EQ(progress.steps, c.gaps ? hh - 1 : 0);
    EXPECT_EQ(progress.position, c.gaps ? 39 + hh - 1 : 39);
    EXPECT_EQ(progress.shows, 1);
    EXPECT_EQ(progress.hides, 1);
    EXPECT_TRUE(windows.enabled);
    EXPECT_EQ(windows.changes, 2);  // started, then ended
  }
}

// A row is reported before the next check for Abort, and it is still drawn. With rows = 1 the
// press comes while row 0 is reported, so row 0 is in the result and row 1 is not.
TEST(RotateForward, StopsBeforeTheRowAfterAbort) {
  std::mt19937 rng(23);
  const MonoBitmap src = RandomBitmap(rng, 50, 30, 0.4);
  for (int rows : {1, 7, 29}) {
    FakeProgress progress;
    progress.abortAfterPositions = rows;  // pressed while row rows-1 is reported
    MonoBitmap got(70, 70);
    RotateForward(src, got, 0.5, 10, 20, &progress);
    EXPECT_EQ(int(progress.positions.size()), rows);
    // The rows that were done, in a bitmap of the source's size.
    MonoBitmap part(50, 30);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < 50; ++x) part.setPixel(x, y, src.isBlack(x, y));
    MonoBitmap want(70, 70);
    ReferenceRotate(part, want, 0.5, 10, 20);
    EXPECT_TRUE(got == want) << rows;
  }
}

TEST(TurnPicture, AbortLeavesThePictureUnchanged) {
  std::mt19937 rng(29);
  const MonoBitmap src = RandomBitmap(rng, 80, 50, 0.3);
  struct Case {
    // The first three cases abort in the mapping, the third of them at the report of the last of
    // 50 rows, when no row is left to skip. The last two abort in the gap pass, after the mapping
    // is complete.
    int afterPositions, afterSteps;
  } cases[] = {{1, -1}, {25, -1}, {50, -1}, {-1, 1}, {-1, 30}};
  for (const Case& c : cases) {
    MonoBitmap pic = src;
    FakeProgress progress;
    progress.abortAfterPositions = c.afterPositions;
    progress.abortAfterSteps = c.afterSteps;
    FakeEnabled windows;
    EXPECT_EQ(TurnPicture(pic, 0, 0, 100, 20, false, &progress, &windows),
              TurnOutcome::Aborted);
    // Even then the caller's picture must be the old one, so the turned bitmap may replace it only
    // once both passes have finished. The window must be hidden and the long operation ended on
    // this way out too.
    EXPECT_TRUE(pic == src);
    EXPECT_FALSE(progress.visible);
    EXPECT_TRUE(windows.enabled);
    if (c.afterSteps > 0) {
      // The count must not go past the press, so the gap pass has to look for Abort after each
      // step.
      EXPECT_EQ(progress.steps, c.afterSteps);
    }
  }
}

// ---- the turn by an angle that comes from elsewhere ----

TEST(TurnPictureBy, IsTheTurnOfTheAngleWithOrWithoutTheGapPass) {
  std::mt19937 rng(31);
  const struct {
    double theta;
    bool gaps;
  } cases[] = {{0.05, true}, {-0.17, true}, {0.3, false}, {-1.2, false}, {2.5, true}};
  for (const auto& c : cases) {
    // The sides go down to 1 pixel and the angles past a quarter turn, where the new bitmap can be
    // larger or smaller than the source in either direction.
    const MonoBitmap src = RandomBitmap(rng, 1 + int(rng() % 120), 1 + int(rng() % 120), 0.2);
    MonoBitmap pic = src;
    FakeProgress progress;
    FakeEnabled windows;
    ASSERT_EQ(TurnPictureBy(pic, c.theta, c.gaps, &progress, &windows), TurnOutcome::Turned);
    EXPECT_TRUE(pic == ReferenceTurn(src, c.theta, c.gaps)) << c.theta;
    // The same progress window and long operation as a drag's turn.
    const int newH = pic.height();
    EXPECT_EQ(progress.message, LoadText(1050));
    EXPECT_EQ(progress.maximum, c.gaps ? src.height() + newH : src.height()) << c.theta;
    EXPECT_EQ(progress.steps, c.gaps ? newH - 1 : 0) << c.theta;
    EXPECT_FALSE(progress.visible);
    EXPECT_TRUE(windows.enabled);
    EXPECT_EQ(windows.changes, 2);  // told of the start and of the end
  }
}

TEST(TurnPictureBy, AgreesWithTheDragOfTheSameAngle) {
  std::mt19937 rng(37);
  const MonoBitmap src = RandomBitmap(rng, 90, 70, 0.25);
  // A dy of 0 is left out because that drag has no angle. Passing true for the gap pass matches a
  // slanted drag without Shift.
  for (int dy : {-300, -17, 1, 44, 250}) {
    MonoBitmap byDrag = src, byAngle = src;
    TurnPicture(byDrag, 10, 20, 1010, 20 + dy, false, nullptr);
    TurnPictureBy(byAngle, *TurnAngle(10, 20, 1010, 20 + dy), true, nullptr);
    EXPECT_TRUE(byDrag == byAngle) << dy;
  }
}

TEST(TurnPictureBy, NoAngleChangesNothing) {
  std::mt19937 rng(41);
  const MonoBitmap src = RandomBitmap(rng, 30, 20, 0.3);
  MonoBitmap pic = src;
  FakeProgress progress;
  FakeEnabled windows;
  // An angle of 0 counts as no turn even though the gap pass is asked for, so the gaps in the
  // random ink must stay open as well.
  EXPECT_EQ(TurnPictureBy(pic, 0.0, true, &progress, &windows), TurnOutcome::NoChange);
  EXPECT_TRUE(pic == src);
  EXPECT_EQ(progress.resets, 0);
  EXPECT_EQ(progress.shows, 0);
  EXPECT_EQ(windows.changes, 0);
}

}  // namespace
}  // namespace zor
