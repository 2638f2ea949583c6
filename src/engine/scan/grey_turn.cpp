#include "engine/scan/grey_turn.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/scan/threshold.h"
#include "engine/scan/turn.h"

namespace zor {

ColourBitmap TurnGreyBy(const ColourBitmap& page, double theta) {
  const int w = page.width(), h = page.height();
  const TRect bounds = RotatedBounds(TRect{0, 0, w, h}, theta);
  const long long newW = static_cast<long long>(bounds.Right) - bounds.Left;
  const long long newH = static_cast<long long>(bounds.Bottom) - bounds.Top;
  if (newW > std::numeric_limits<int>::max() || newH > std::numeric_limits<int>::max())
    throw std::bad_alloc();
  if (w == 0 || h == 0) return ColourBitmap(static_cast<int>(newW), static_cast<int>(newH), kWhite);
  // The luminance once, so each sample reads four bytes.
  std::vector<std::uint8_t> lum(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const Rgb* row = page.row(y);
    for (int x = 0; x < w; ++x) lum[std::size_t(y) * w + x] = static_cast<std::uint8_t>(Luminance(row[x]));
  }
  // Beyond its edges the page goes on as its edge pixels: a white border
  // beside grey paper would be an edge of ink to a local threshold.
  const auto at = [&](int x, int y) -> double {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return lum[std::size_t(y) * w + x];
  };
  ColourBitmap out(static_cast<int>(newW), static_cast<int>(newH), kWhite);
  const int hx = w / 2, hy = h / 2;
  const long long offsetX = (newW - w) / 2, offsetY = (newH - h) / 2;
  const double c = std::cos(theta), s = std::sin(theta);
  for (int Y = 0; Y < out.height(); ++Y) {
    Rgb* row = out.row(Y);
    const double dy = static_cast<double>(Y - offsetY - hy);
    for (int X = 0; X < out.width(); ++X) {
      const double dx = static_cast<double>(X - offsetX - hx);
      // The inverse of the turn's forward mapping.
      const double sx = hx + dx * c + dy * s;
      const double sy = hy - dx * s + dy * c;
      const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
      const double fx = sx - x0, fy = sy - y0;
      const double v = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                       (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
      const int g = std::clamp(static_cast<int>(std::lround(v)), 0, 255);
      row[X] = MakeRgb(g, g, g);
    }
  }
  return out;
}

}  // namespace zor
