/*
 * Checks a walk over the pixels between two end points, both collected into a vector and handed
 * one by one to a visitor. The table test measures each point against the ideal line in doubles,
 * so no pixel lists are spelled out; the other two tests drive the visitor directly.
 */
#include "engine/scan/line_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace zor {
namespace {

TEST(LinePoints, StepsToNeighboursAlongTheIdealLine) {
  struct Case {
    const char* name;
    TPoint from, to;
  };
  const Case cases[] = {
      {"one point", {3, 4}, {3, 4}},          {"right", {0, 0}, {9, 0}},
      {"up", {2, 7}, {2, -5}},                {"diagonal", {0, 0}, {-6, 6}},
      {"shallow", {1, 1}, {12, 4}},           {"steep", {5, 0}, {3, 17}},
      {"shallow backwards", {30, 8}, {-4, 1}}, {"far apart", {-1000, 3}, {2000, -700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TPoint> all = LinePoints(c.from, c.to, LineEnd::Included);
    // The longer axis sets the count: "shallow" spans 11 by 3, so 12 points with both ends.
    const long long dx = std::llabs((long long)c.to.x - c.from.x), dy = std::llabs((long long)c.to.y - c.from.y);
    ASSERT_EQ(all.size(), std::size_t(std::max(dx, dy) + 1));
    EXPECT_EQ(all.front(), c.from);
    EXPECT_EQ(all.back(), c.to);
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (i > 0) {
        // Each step moves one pixel along the longer axis, at most one along the other.
        EXPECT_LE(std::abs(all[i].x - all[i - 1].x), 1);
        EXPECT_LE(std::abs(all[i].y - all[i - 1].y), 1);
        EXPECT_FALSE(all[i] == all[i - 1]);
      }
      // Within half a pixel of the ideal line, measured across its longer axis.
      const double t = double(std::max(dx, dy)) == 0 ? 0 : double(i) / double(std::max(dx, dy));
      const double ix = c.from.x + t * (c.to.x - c.from.x), iy = c.from.y + t * (c.to.y - c.from.y);
      // A tie may round either way: halfway along "shallow backwards", at i = 17, iy is 4.5 and y
      // may be 4 or 5.
      EXPECT_LE(std::fabs(dx >= dy ? all[i].y - iy : all[i].x - ix), 0.5 + 1e-9) << "point " << i;
    }
    std::vector<TPoint> open = all;
    // Only the end point goes, so "one point" leaves an empty vector.
    open.pop_back();
    EXPECT_EQ(LinePoints(c.from, c.to, LineEnd::Excluded), open);
  }
}

TEST(LinePoints, VisitsInOrderWithoutCollecting) {
  std::vector<TPoint> seen;
  ForEachLinePoint(TPoint{0, 0}, TPoint{-3, 0}, LineEnd::Included, [&](TPoint p) { seen.push_back(p); });
  EXPECT_EQ(seen, (std::vector<TPoint>{{0, 0}, {-1, 0}, {-2, 0}, {-3, 0}}));
}

TEST(LinePoints, TheWholeIntRangeDoesNotOverflow) {
  // Only the first few points: the line is four billion pixels long.
  int n = 0;
  TPoint last{};
  struct Stop {};
  try {
    ForEachLinePoint(TPoint{INT_MIN, 0}, TPoint{INT_MAX, 0}, LineEnd::Included, [&](TPoint p) {
      last = p;
      // The exception has to pass out through ForEachLinePoint to end the walk early; last is
      // already set to the third point by then.
      if (++n == 3) throw Stop{};
    });
  } catch (Stop) {
  }
  EXPECT_EQ(last, (TPoint{INT_MIN + 2, 0}));
}

}  // namespace
}  // namespace zor
