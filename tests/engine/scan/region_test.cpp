/*
 * Checks a region, a pixel set stored as rows of half-open runs, against slow but simple
 * references. Regions built from bitmaps, rectangles, single runs, ready-made rows or polygons go
 * to ExpectSamePixels, which first has ExpectCanonical check the stored form and then compares
 * membership, count and bounds with a Grid. The grid is filled from the bitmap, by plain loops or
 * by WindingAtCentre, never from the region under test. Where the answer is known beforehand,
 * regions are compared directly with each other. The random tests use fixed seeds, so a failing
 * round can be repeated.
 */
#include "engine/scan/region.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace zor {
namespace {

// A plain pixel grid over a window, the reference every region is checked against.
struct Grid {
  int left, top, width, height;
  std::vector<char> px;
  // The width is widened before the multiplication, so the product is not computed in int. All
  // pixels start at 0, and tests set just the ink.
  Grid(int l, int t, int w, int h) : left(l), top(t), width(w), height(h), px(std::size_t(w) * h, 0) {}
  // Row-major, relative to the window's corner: with left -5, top 3 and width 80, pixel (-3, 5) is
  // at 2 * 80 + 2 = 162. Nothing checks the range, so callers must stay inside the window.
  char& at(int x, int y) { return px[std::size_t(y - top) * width + (x - left)]; }
  char at(int x, int y) const { return px[std::size_t(y - top) * width + (x - left)]; }
  bool inWindow(int x, int y) const {
    return x >= left && y >= top && x < left + width && y < top + height;
  }
};

// Rows ascending and non-empty, runs non-empty, sorted and separated by a gap.
void ExpectCanonical(const TRegion& r) {
  // A flag rather than a starting value for lastY, because rows may be negative and no int is free
  // to mean "none yet".
  bool first = true;
  int lastY = 0;
  for (const TRegion::Row row : r) {
    if (!first) {
      EXPECT_GT(row.y, lastY);
    }
    first = false;
    lastY = row.y;
    // A fatal assertion leaves this helper but not its caller, which goes on with its own checks.
    ASSERT_FALSE(row.runs.empty()) << "row " << row.y;
    for (std::size_t i = 0; i < row.runs.size(); ++i) {
      EXPECT_LT(row.runs[i].x1, row.runs[i].x2) << "row " << row.y;
      if (i > 0) {
        // Strictly greater, so runs that merely touch fail too: {0, 3} and {3, 5} must be stored
        // as {0, 5}. With one form per pixel set, tests can compare regions built in different
        // ways.
        EXPECT_GT(row.runs[i].x1, row.runs[i - 1].x2) << "row " << row.y;
      }
    }
  }
}

// The region holds exactly the grid's pixels (the grid's window must enclose it).
void ExpectSamePixels(const TRegion& r, const Grid& g) {
  ExpectCanonical(r);
  std::uint64_t count = 0;
  // The box starts inside out so that the first black pixel sets all four sides. The right and
  // bottom sides are exclusive, hence the + 1 below.
  int l = INT_MAX, t = INT_MAX, ri = INT_MIN, b = INT_MIN;
  for (int y = g.top; y < g.top + g.height; ++y)
    for (int x = g.left; x < g.left + g.width; ++x) {
      // Fatal, so that one wrong area reports its first pixel instead of thousands.
      ASSERT_EQ(r.contains(x, y), g.at(x, y) != 0) << "pixel " << x << "," << y;
      if (g.at(x, y)) {
        ++count;
        l = std::min(l, x);
        t = std::min(t, y);
        ri = std::max(ri, x + 1);
        b = std::max(b, y + 1);
      }
    }
  EXPECT_EQ(r.pixelCount(), count);
  EXPECT_EQ(r.isEmpty(), count == 0);
  // With no pixels the four sides still hold their INT_MAX and INT_MIN starting values, so an
  // empty grid is compared with a default TRect instead.
  EXPECT_EQ(r.bounds(), count ? (TRect{l, t, ri, b}) : TRect{});
}

// The window may be larger than the bitmap, in which case isBlack is also asked about pixels
// outside it.
Grid GridOf(const MonoBitmap& bm, int left, int top, int w, int h) {
  Grid g(left, top, w, h);
  for (int y = top; y < top + h; ++y)
    for (int x = left; x < left + w; ++x) g.at(x, y) = bm.isBlack(x, y);
  return g;
}

// Random ink of mixed texture: noise plus blocks, so rows hold both short
// runs and runs across 64-bit words.
MonoBitmap RandomInk(int w, int h, double density, std::mt19937& rng) {
  MonoBitmap bm(w, h);
  std::bernoulli_distribution ink(density);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (ink(rng)) bm.setPixel(x, y, true);
  // Both sizes must be at least 1, or the upper limit falls below the lower one.
  std::uniform_int_distribution<int> px(0, w - 1), py(0, h - 1);
  for (int i = 0; i < 6; ++i) {
    // Blocks are at least one pixel wide and high and may reach past the right and bottom edges.
    // Even turns paint black and odd ones white, so later blocks also cut holes into earlier ink.
    const int x = px(rng), y = py(rng);
    bm.fillRect(x, y, x + px(rng) / 2 + 1, y + py(rng) / 3 + 1, i % 2 == 0);
  }
  return bm;
}

TEST(RegionFromBitmap, FindsEveryRunAcrossWordsAndAtBothEdges) {
  std::mt19937 rng(7);
  // The widths sit on and beside multiples of 64, where a run may end with a word, continue into
  // the next one or stop in a partly used last word.
  for (const int width : {1, 2, 63, 64, 65, 127, 128, 129, 200}) {
    for (const double density : {0.1, 0.5, 0.95}) {
      MonoBitmap bm = RandomInk(width, 9, density, rng);
      // These spans come after the random ink, whose white blocks could otherwise break them up.
      bm.fillSpan(0, 0, width, true);          // a row black end to end
      bm.fillSpan(1, width / 2, width, true);  // ink up to the right edge
      const TRegion r = TRegion::FromBitmap(bm);
      SCOPED_TRACE(testing::Message() << "width " << width << " density " << density);
      // One pixel of margin on all sides, 9 + 2 = 11 rows, so a run that leaks past an edge is
      // noticed.
      ExpectSamePixels(r, GridOf(bm, -1, -1, width + 2, 11));
    }
  }
}

TEST(RegionFromRect, IsTheHalfOpenBoxAndEmptyWithoutArea) {
  const TRegion r = TRegion::FromRect(-3, 5, 70, 8);
  Grid g(-5, 3, 80, 8);
  for (int y = 5; y < 8; ++y)
    for (int x = -3; x < 70; ++x) g.at(x, y) = 1;
  ExpectSamePixels(r, g);
  EXPECT_EQ(r.rowCount(), 3u);
  EXPECT_EQ(r.runCount(), 3u);

  struct Case { int l, t, r, b; };
  // In order: no width, no height, left beyond right, top beyond bottom. Reversed corners give an
  // empty region and are not swapped.
  for (const Case c : {Case{4, 4, 4, 9}, Case{4, 4, 9, 4}, Case{9, 4, 4, 9}, Case{4, 9, 9, 4}}) {
    const TRegion e = TRegion::FromRect(c.l, c.t, c.r, c.b);
    EXPECT_TRUE(e.isEmpty());
    EXPECT_EQ(e.bounds(), TRect{});
    EXPECT_EQ(e.pixelCount(), 0u);
    EXPECT_EQ(e, TRegion());
  }
}

TEST(RegionBuilder, MergesTouchingRunsAndRejectsDisorder) {
  TRegionBuilder b;
  b.addRun(2, 0, 5);
  b.addRun(2, 5, 8);    // touching: one run
  b.addRun(2, 6, 7);    // inside: nothing new
  b.addRun(2, 9, 9);    // empty: ignored
  b.addRun(2, 10, 12);  // gap of one pixel: a second run
  b.addRun(4, -1, 1);
  const TRegion r = b.take();
  ASSERT_EQ(r.rowCount(), 2u);
  EXPECT_EQ(r.row(0).y, 2);
  ASSERT_EQ(r.row(0).runs.size(), 2u);
  EXPECT_EQ(r.row(0).runs[0], (TRun{0, 8}));
  EXPECT_EQ(r.row(0).runs[1], (TRun{10, 12}));
  EXPECT_EQ(r.row(1).y, 4);
  // The box joins both rows: left -1 comes from row 4, right 12 from row 2, and bottom is 4 + 1.
  EXPECT_EQ(r.bounds(), (TRect{-1, 2, 12, 5}));
  // The first take() emptied the builder, so a second one yields nothing.
  EXPECT_TRUE(b.take().isEmpty());

  TRegionBuilder rows;
  rows.addRun(5, 0, 1);
  EXPECT_THROW(rows.addRun(4, 0, 1), std::invalid_argument);
  TRegionBuilder runs;
  runs.addRun(5, 10, 12);
  EXPECT_THROW(runs.addRun(5, 3, 4), std::invalid_argument);
  // The exclusive bottom of row INT_MAX would be INT_MAX + 1, which an int cannot hold.
  EXPECT_THROW(TRegionBuilder().addRun(INT_MAX, 0, 1), std::invalid_argument);
}

TEST(RegionFromCanonicalRows, AdoptsCanonicalRowsAndRejectsAnythingElse) {
  // Row i owns the runs from rowStart[i] up to but excluding rowStart[i + 1], so there is one
  // start more than rows. Here row 3 has runs 0 and 1, row 4 has run 2 and row 9 has run 3.
  const TRegion adopted = TRegion::FromCanonicalRows({3, 4, 9}, {0, 2, 3, 4}, {{0, 5}, {7, 70}, {-2, 1}, {65, 66}});
  TRegionBuilder b;
  b.addRun(3, 0, 5);
  b.addRun(3, 7, 70);
  b.addRun(4, -2, 1);
  b.addRun(9, 65, 66);
  EXPECT_EQ(adopted, b.take());
  EXPECT_EQ(adopted.bounds(), (TRect{-2, 3, 70, 10}));
  // Three empty arrays are accepted even without the closing start.
  EXPECT_TRUE(TRegion::FromCanonicalRows({}, {}, {}).isEmpty());

  struct Case {
    const char* name;
    std::vector<int> rowY;
    std::vector<std::uint32_t> rowStart;
    std::vector<TRun> runs;
  };
  // Unlike TRegionBuilder, which merges touching runs and ignores empty ones, this entry point
  // refuses both. In "empty row" the equal starts 1, 1 leave row 2 without runs.
  const std::vector<Case> bad = {
      {"rows out of order", {4, 3}, {0, 1, 2}, {{0, 1}, {0, 1}}},
      {"row twice", {4, 4}, {0, 1, 2}, {{0, 1}, {5, 6}}},
      {"empty row", {1, 2}, {0, 1, 1}, {{0, 1}}},
      {"touching runs", {1}, {0, 2}, {{0, 3}, {3, 5}}},
      {"runs out of order", {1}, {0, 2}, {{6, 8}, {0, 3}}},
      {"empty run", {1}, {0, 1}, {{4, 4}}},
      {"starts too short", {1, 2}, {0, 1}, {{0, 1}, {0, 1}}},
      {"starts past the runs", {1}, {0, 3}, {{0, 1}}},
      {"runs without rows", {}, {0}, {{0, 1}}},
      {"row INT_MAX", {INT_MAX}, {0, 1}, {{0, 1}}},
  };
  for (const Case& c : bad)
    EXPECT_THROW(TRegion::FromCanonicalRows(c.rowY, c.rowStart, c.runs), std::invalid_argument) << c.name;
}

// Union, difference and intersection against the grid, on regions whose rows
// partly overlap, partly do not, with runs crossing word boundaries.
TEST(RegionAlgebra, MatchesPixelwiseSetOperations) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 40; ++round) {
    const int w = 40 + int(rng() % 160), h = 5 + int(rng() % 30);
    const double da = (rng() % 90 + 5) / 100.0, db = (rng() % 90 + 5) / 100.0;
    const MonoBitmap ba = RandomInk(w, h, da, rng), bb = RandomInk(w, h, db, rng);
    // The cast comes before the subtraction because rng() is unsigned and a negative result would
    // wrap. Shifts span -10 to 10 across and -5 to 5 down.
    const int dx = int(rng() % 21) - 10, dy = int(rng() % 11) - 5;
    const TRegion a = TRegion::FromBitmap(ba);
    const TRegion b = TRegion::FromBitmap(bb).translated(dx, dy);

    // The margins of 12 and 7 exceed the largest shifts, 10 and 5, so the unchecked writes to gb
    // stay inside the window.
    const int left = -12, top = -7, gw = w + 24, gh = h + 14;
    Grid ga(left, top, gw, gh), gb(left, top, gw, gh);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        ga.at(x, y) = ba.isBlack(x, y);
        gb.at(x + dx, y + dy) = bb.isBlack(x, y);
      }
    // Copied for the window and size alone; the loop overwrites all the pixels.
    Grid gu = ga, gd = ga, gi = ga;
    for (std::size_t i = 0; i < ga.px.size(); ++i) {
      gu.px[i] = ga.px[i] || gb.px[i];
      gd.px[i] = ga.px[i] && !gb.px[i];
      gi.px[i] = ga.px[i] && gb.px[i];
    }
    SCOPED_TRACE(testing::Message() << "round " << round);
    // The shifted operand is checked first, so a fault in translated() shows up before the
    // operators are blamed.
    ExpectSamePixels(b, gb);
    ExpectSamePixels(a | b, gu);
    ExpectSamePixels(a - b, gd);
    ExpectSamePixels(a & b, gi);
    EXPECT_EQ(a | b, b | a);
    EXPECT_EQ(a & b, b & a);
  }
}

TEST(RegionAlgebra, IdentitiesWithEmptyAndSelf) {
  // Rows 3 and 4 have one run, rows 5 and 6 two, and rows 7 to 11 one again, so the identities
  // meet both kinds of row.
  const TRegion a = TRegion::FromRect(3, 3, 90, 7) | TRegion::FromRect(100, 5, 130, 12);
  const TRegion none;
  EXPECT_EQ(a | none, a);
  EXPECT_EQ(none | a, a);
  EXPECT_EQ(a - none, a);
  EXPECT_TRUE((none - a).isEmpty());
  EXPECT_TRUE((a & none).isEmpty());
  EXPECT_EQ(a | a, a);
  EXPECT_EQ(a & a, a);
  // Subtraction must drop rows left without runs and reset the box, or the result would differ
  // from a default region.
  const TRegion self = a - a;
  EXPECT_TRUE(self.isEmpty());
  EXPECT_EQ(self.bounds(), TRect{});
  EXPECT_EQ(self, none);
}

TEST(RegionAlgebra, UnionOfNeighbouringRectsCoalescesIntoOneRunPerRow) {
  // Side by side, touching at x = 64: one run per row, exactly like the big rect.
  const TRegion joined = TRegion::FromRect(10, 0, 64, 4) | TRegion::FromRect(64, 0, 130, 4);
  EXPECT_EQ(joined, TRegion::FromRect(10, 0, 130, 4));
  EXPECT_EQ(joined.runCount(), 4u);
  // Punching a hole splits a run; filling it back restores the original.
  const TRegion holed = joined - TRegion::FromRect(63, 1, 65, 3);
  // Rows 0 and 3 keep one run, while rows 1 and 2 split into 10..63 and 65..130: 2 + 4 = 6.
  EXPECT_EQ(holed.runCount(), 6u);
  EXPECT_FALSE(holed.contains(63, 1));
  EXPECT_TRUE(holed.contains(62, 1));
  EXPECT_TRUE(holed.contains(65, 2));
  EXPECT_EQ(holed | TRegion::FromRect(63, 1, 65, 3), joined);
  EXPECT_EQ(holed.bounds(), joined.bounds());
}

TEST(RegionTranslate, MovesEveryPixelAndRefusesOverflow) {
  const TRegion a = TRegion::FromRect(0, 0, 5, 2) | TRegion::FromRect(8, 3, 9, 4);
  const TRegion moved = a.translated(-10, 20);
  // The original box is 0, 0, 9, 4, with row 2 empty between the two parts.
  EXPECT_EQ(moved.bounds(), (TRect{-10, 20, -1, 24}));
  EXPECT_EQ(moved, TRegion::FromRect(-10, 20, -5, 22) | TRegion::FromRect(-2, 23, -1, 24));
  EXPECT_EQ(moved.translated(10, -20), a);

  TRegion edge = TRegion::FromRect(INT_MAX - 4, 0, INT_MAX, 1);
  // The last pixel, INT_MAX - 1, could still move, but the exclusive right edge is already
  // INT_MAX. The next check requires that a refused move changes nothing.
  EXPECT_THROW(edge.translate(1, 0), std::overflow_error);
  EXPECT_EQ(edge, TRegion::FromRect(INT_MAX - 4, 0, INT_MAX, 1));  // untouched
  EXPECT_THROW(TRegion::FromRect(0, INT_MAX - 2, 1, INT_MAX).translated(0, 1), std::overflow_error);
  EXPECT_THROW(TRegion::FromRect(INT_MIN, 0, INT_MIN + 1, 1).translated(-1, 0), std::overflow_error);
}

TEST(RegionPaint, PaintsClippedAndShifted) {
  MonoBitmap bm(70, 4);
  const TRegion r = TRegion::FromRect(-5, -1, 3, 2) | TRegion::FromRect(60, 3, 90, 9);
  // The first rectangle sticks out at the left and top, the second at the right and bottom; what
  // remains is x 0 to 2 in rows 0 and 1, and x 60 to 69 in row 3.
  PaintRegion(bm, r, true);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 70; ++x) EXPECT_EQ(bm.isBlack(x, y), r.contains(x, y)) << x << "," << y;
  PaintRegion(bm, r, false, 0, 0);
  EXPECT_FALSE(bm.hasInk());
  // Pixels (0, 0) and (1, 0) land on (65, 3) and (66, 3). The count of 2 below relies on the
  // bitmap having just been cleared.
  PaintRegion(bm, TRegion::FromRect(0, 0, 2, 1), true, 65, 3);
  EXPECT_TRUE(bm.isBlack(65, 3));
  EXPECT_TRUE(bm.isBlack(66, 3));
  EXPECT_EQ(bm.countBlack(), 2u);
}

// --- polygons ---------------------------------------------------------------

// Exact winding number at the pixel centre, everything doubled so the centre
// is integral. A centre on an edge counts as the point just to its right,
// which is what leaving out the collinear case of the crossing test gives.
int WindingAtCentre(const std::vector<TPoint>& poly, int x, int y) {
  // Doubled corners are even and centres odd, so a centre never lies level with a corner. The
  // 64-bit products need coordinates well inside the int range.
  const std::int64_t px = 2LL * x + 1, py = 2LL * y + 1;
  int wn = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    // The modulo closes the loop from the last point to the first. A single point becomes an edge
    // to itself and crosses nothing.
    const TPoint a0 = poly[i], b0 = poly[(i + 1) % poly.size()];
    const std::int64_t ax = 2LL * a0.x, ay = 2LL * a0.y, bx = 2LL * b0.x, by = 2LL * b0.y;
    // For an edge going down, a positive side means that it passes to the right of the centre; for
    // one going up, a negative side does. So wn sums the crossings to the right, down as +1 and up
    // as -1.
    const std::int64_t side = (bx - ax) * (py - ay) - (px - ax) * (by - ay);
    if (ay <= py && by > py && side > 0) ++wn;
    if (ay > py && by <= py && side < 0) --wn;
  }
  return wn;
}

// The window must enclose the polygon, since count and bounds are compared as well as pixels.
void ExpectPolygon(const std::vector<TPoint>& poly, int l, int t, int w, int h) {
  Grid g(l, t, w, h);
  for (int y = t; y < t + h; ++y)
    for (int x = l; x < l + w; ++x) g.at(x, y) = WindingAtCentre(poly, x, y) != 0;
  ExpectSamePixels(TRegion::FromPolygon(poly), g);
}

TEST(RegionFromPolygon, AxisRectangleCoversExactlyItsPixels) {
  // Either orientation, and whichever vertex starts.
  const TRegion rect = TRegion::FromRect(2, 3, 67, 9);
  EXPECT_EQ(TRegion::FromPolygon(std::vector<TPoint>{{2, 3}, {67, 3}, {67, 9}, {2, 9}}), rect);
  // The first list winds +1 and this one -1; both are non-zero, so both fill.
  EXPECT_EQ(TRegion::FromPolygon(std::vector<TPoint>{{67, 9}, {67, 3}, {2, 3}, {2, 9}}), rect);
}

TEST(RegionFromPolygon, TrianglesSharingAnEdgeSplitTheirSquareWithoutOverlap) {
  const std::vector<TPoint> lower{{0, 0}, {10, 10}, {0, 10}};
  const std::vector<TPoint> upper{{0, 0}, {10, 0}, {10, 10}};
  const TRegion a = TRegion::FromPolygon(lower), b = TRegion::FromPolygon(upper);
  EXPECT_TRUE((a & b).isEmpty());
  EXPECT_EQ(a | b, TRegion::FromRect(0, 0, 10, 10));
  // Centres on the diagonal belong to the triangle on their right.
  EXPECT_TRUE(b.contains(3, 3));
  // Pixel (3, 3) has the doubled centre (7, 7). On the diagonal from (0, 0) to (20, 20), side is
  // 20 * 7 - 7 * 20 = 0, so that edge is not counted. The lower triangle gets winding 0, and the
  // upper gets 1 from its right edge.
  EXPECT_FALSE(a.contains(3, 3));
  ExpectPolygon(lower, -2, -2, 14, 14);
}

TEST(RegionFromPolygon, ShapesMatchTheExactWindingReference) {
  struct Case {
    const char* name;
    std::vector<TPoint> poly;
  };
  const std::vector<Case> cases = {
      {"triangle", {{3, 1}, {40, 17}, {-6, 29}}},
      {"thin sliver", {{0, 0}, {100, 3}, {0, 1}}},
      // A pentagram: its centre pentagon has winding 2, filled under the
      // non-zero rule (an even-odd fill would leave it hollow).
      {"star", {{50, 0}, {79, 90}, {2, 34}, {98, 34}, {21, 90}}},
      {"bow tie", {{0, 0}, {30, 20}, {30, 0}, {0, 20}}},
      {"concave", {{0, 0}, {40, 0}, {40, 30}, {20, 10}, {0, 30}}},
      // Two loops the same way round: where they overlap the winding is 2.
      {"double loop", {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 10}, {50, 10}, {50, 40}, {10, 40}, {10, 0}}},
      {"two points", {{5, 5}, {9, 9}}},
      {"single point", {{5, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPolygon(c.poly, -10, -5, 130, 110);
  }
  // Picked by position: the star must stay third in the table.
  const TRegion star = TRegion::FromPolygon(cases[2].poly);
  EXPECT_TRUE(star.contains(50, 45));  // the centre, winding 2
  EXPECT_EQ(WindingAtCentre(cases[2].poly, 50, 45), 2);
  EXPECT_TRUE(TRegion::FromPolygon(std::vector<TPoint>{}).isEmpty());
}

TEST(RegionFromPolygon, RandomSelfIntersectingPolygonsMatchTheReference) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> coord(-20, 120);
  for (int round = 0; round < 60; ++round) {
    // Three to ten points, anywhere from -20 to 120, so edges cross freely and points may
    // coincide.
    std::vector<TPoint> poly(3 + rng() % 8);
    for (TPoint& p : poly) p = TPoint{coord(rng), coord(rng)};
    SCOPED_TRACE(testing::Message() << "round " << round);
    ExpectPolygon(poly, -22, -22, 145, 145);
  }
}

TEST(RegionFromPolygon, HugeCoordinatesStayExactAndBounded) {
  // Far outside any picture: clamped, not overflowed; the part near the
  // picture is still exact.
  const std::vector<TPoint> poly{{INT_MIN, 0}, {INT_MAX, 0}, {INT_MAX, 3}, {INT_MIN, 3}};
  // No grid could span this width, so the row count and a few chosen pixels stand in for
  // ExpectPolygon.
  const TRegion r = TRegion::FromPolygon(poly);
  EXPECT_EQ(r.rowCount(), 3u);
  EXPECT_TRUE(r.contains(0, 0));
  EXPECT_TRUE(r.contains(-1000000, 2));
  EXPECT_FALSE(r.contains(0, 3));
}

}  // namespace
}  // namespace zor
