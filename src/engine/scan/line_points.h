#pragma once
#include <cstdlib>
#include <vector>

#include "engine/core/geometry.h"

namespace zor {

// Whether a line's last point belongs to it: the eraser clears both ends, a
// band drawn on the screen leaves its end out so that joined lines invert
// their shared corner once.
enum class LineEnd { Included, Excluded };

// Calls visit(TPoint) for each point of Bresenham's line from `from` to
// `to`, in order from `from`, each once. With the end excluded a line from
// a point to itself has no points.
template <class Visit>
void ForEachLinePoint(TPoint from, TPoint to, LineEnd end, Visit&& visit) {
  // In 64 bits: the steps of a line across the whole int range do not overflow.
  long long x = from.x, y = from.y;
  const long long x1 = to.x, y1 = to.y;
  const long long dx = std::llabs(x1 - x), dy = -std::llabs(y1 - y);
  const long long sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
  long long err = dx + dy;
  for (;;) {
    const bool last = x == x1 && y == y1;
    if (last && end == LineEnd::Excluded) return;
    visit(TPoint{int(x), int(y)});
    if (last) return;
    const long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

inline std::vector<TPoint> LinePoints(TPoint from, TPoint to, LineEnd end) {
  std::vector<TPoint> points;
  ForEachLinePoint(from, to, end, [&](TPoint p) { points.push_back(p); });
  return points;
}

}  // namespace zor
