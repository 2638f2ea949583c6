#pragma once
// Page effects the test-page tools share: a scan lies turned a little.
#include <cmath>

#include "engine/core/mono_bitmap.h"

namespace zor::tools {

// The page turned by degrees about its centre onto a page of the same
// size, each pixel taken from the source pixel under its centre.
inline MonoBitmap Rotate(const MonoBitmap& in, double degrees) {
  if (degrees == 0) return in;
  const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  const int w = in.width(), h = in.height();
  MonoBitmap out(w, h);
  const double cx = w / 2.0, cy = h / 2.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const int sx = static_cast<int>(std::floor(c * dx + s * dy + cx));
      const int sy = static_cast<int>(std::floor(-s * dx + c * dy + cy));
      out.setPixel(x, y, in.isBlack(sx, sy));
    }
  return out;
}

}  // namespace zor::tools
