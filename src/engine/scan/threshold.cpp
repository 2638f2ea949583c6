#include "engine/scan/threshold.h"

#include <array>
#include <cstdint>

namespace zor {

int Luminance(Rgb c) {
  const int r = int((c >> 16) & 255), g = int((c >> 8) & 255), b = int(c & 255);
  return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

int OtsuThreshold(const ColourBitmap& bitmap) {
  std::array<std::uint64_t, 256> histogram{};
  for (int y = 0; y < bitmap.height(); ++y) {
    const Rgb* row = bitmap.row(y);
    for (int x = 0; x < bitmap.width(); ++x) ++histogram[std::size_t(Luminance(row[x]))];
  }
  std::uint64_t total = 0;
  double sumAll = 0;
  for (int t = 0; t < 256; ++t) {
    total += histogram[std::size_t(t)];
    sumAll += double(t) * double(histogram[std::size_t(t)]);
  }
  int best = -1;
  double bestVariance = 0;
  std::uint64_t below = 0;
  double sumBelow = 0;
  for (int t = 0; t < 255; ++t) {
    below += histogram[std::size_t(t)];
    sumBelow += double(t) * double(histogram[std::size_t(t)]);
    const std::uint64_t above = total - below;
    if (below == 0 || above == 0) continue;
    const double m0 = sumBelow / double(below), m1 = (sumAll - sumBelow) / double(above);
    const double variance = double(below) * double(above) * (m0 - m1) * (m0 - m1);
    if (variance > bestVariance) {
      bestVariance = variance;
      best = t;
    }
  }
  return best;
}

MonoBitmap Binarise(const ColourBitmap& bitmap, int threshold) {
  MonoBitmap out(bitmap.width(), bitmap.height());
  for (int y = 0; y < bitmap.height(); ++y) {
    const Rgb* row = bitmap.row(y);
    for (int x = 0; x < bitmap.width(); ++x)
      if (Luminance(row[x]) <= threshold) out.setPixel(x, y, true);
  }
  return out;
}

}  // namespace zor
