#include "engine/scan/ink_levels.h"

#include <algorithm>
#include <cmath>

#include "engine/scan/threshold.h"

namespace zor {

namespace {

using Histogram = std::array<std::uint64_t, 256>;

// Levels closer than this are noise on one surface, not paper and ink.
constexpr double kMinContrast = 8.0;
// Half-width of the window that smooths the histogram before its peaks are
// taken, and over which a peak's level is averaged: noise spreads one level
// over several neighbouring bins.
constexpr int kPeakRadius = 3;
// The darkest pixels: at least this many, or this share of the dark side ...
constexpr std::uint64_t kDarkestPixels = 3;
constexpr std::uint64_t kDarkestShare = 100;
// ... and the pixels up to this many noise spreads above them.
constexpr double kDarkestWindow = 4.0;

// The level of the highest smoothed peak in lo .. hi, refined to the mean
// of the pixels around it.
double PeakLevel(const Histogram& h, int lo, int hi) {
  auto windowCount = [&](int centre) {
    std::uint64_t n = 0;
    for (int k = std::max(lo, centre - kPeakRadius); k <= std::min(hi, centre + kPeakRadius); ++k)
      n += h[std::size_t(k)];
    return n;
  };
  int peak = lo;
  std::uint64_t best = 0;
  for (int t = lo; t <= hi; ++t) {
    const std::uint64_t n = windowCount(t);
    if (n > best) {
      best = n;
      peak = t;
    }
  }
  double sum = 0, count = 0;
  for (int k = std::max(lo, peak - kPeakRadius); k <= std::min(hi, peak + kPeakRadius); ++k) {
    sum += double(k) * double(h[std::size_t(k)]);
    count += double(h[std::size_t(k)]);
  }
  return count > 0 ? sum / count : double(peak);
}

// The spread of the noise on the paper: the median distance of the bright
// pixels from the paper's level, scaled to a standard deviation.
double NoiseSpread(const Histogram& h, int lo, double paper) {
  std::uint64_t total = 0;
  for (int k = lo; k < 256; ++k) total += h[std::size_t(k)];
  if (total == 0) return 0;
  std::array<std::uint64_t, 256> byDistance{};
  for (int k = lo; k < 256; ++k) {
    const int d = int(std::lround(std::abs(double(k) - paper)));
    byDistance[std::size_t(std::min(d, 255))] += h[std::size_t(k)];
  }
  std::uint64_t seen = 0;
  for (int d = 0; d < 256; ++d) {
    seen += byDistance[std::size_t(d)];
    if (2 * seen >= total) return 1.4826 * d;
  }
  return 0;
}

// The level of solid ink. In small text few pixels are wholly covered, and
// the dark side of the histogram is mostly partly covered pixels spread up
// to the paper, so neither its mean nor its peak is the ink's level: the
// darkest pixels are. Their level is taken as the mean of the pixels from
// the darkest hundredth of the dark side up to a few noise spreads above it.
double DarkestLevel(const Histogram& h, int split, double spread) {
  std::uint64_t dark = 0;
  for (int k = 0; k <= split; ++k) dark += h[std::size_t(k)];
  const std::uint64_t wanted = std::max<std::uint64_t>(kDarkestPixels, dark / kDarkestShare);
  int low = 0;
  for (std::uint64_t seen = 0; low <= split; ++low) {
    seen += h[std::size_t(low)];
    if (seen >= wanted) break;
  }
  const int high = std::min(split, low + int(std::ceil(kDarkestWindow * std::max(spread, 1.0))));
  double sum = 0, count = 0;
  for (int k = std::min(low, split); k <= high; ++k) {
    sum += double(k) * double(h[std::size_t(k)]);
    count += double(h[std::size_t(k)]);
  }
  return count > 0 ? sum / count : double(low);
}

void AddRows(const ColourBitmap& page, int x1, int x2, int y1, int y2, Histogram& h) {
  for (int y = y1; y < y2; ++y) {
    const Rgb* row = page.row(y);
    for (int x = x1; x < x2; ++x) ++h[std::size_t(Luminance(row[x]))];
  }
}

}  // namespace

double TInkLevels::Coverage(double luminance) const {
  const double range = paper - ink;
  if (range <= 0) return luminance <= ink ? 1.0 : 0.0;
  return std::clamp((paper - luminance) / range, 0.0, 1.0);
}

TInkLevels InkLevelsFromHistogram(const Histogram& histogram) {
  TInkLevels levels;
  const int split = OtsuLevel(histogram);  // -1 with a single level or none
  if (split < 0) return levels;
  const double paper = PeakLevel(histogram, split + 1, 255);
  const double ink = DarkestLevel(histogram, split, NoiseSpread(histogram, split + 1, paper));
  if (paper - ink < kMinContrast) return levels;
  levels.paper = paper;
  levels.ink = ink;
  levels.ok = true;
  return levels;
}

TInkLevels EstimateInkLevels(const ColourBitmap& page) {
  Histogram h{};
  AddRows(page, 0, page.width(), 0, page.height(), h);
  return InkLevelsFromHistogram(h);
}

TInkLevels EstimateInkLevels(const ColourBitmap& page, const TRect& area) {
  Histogram h{};
  const int x1 = std::max(area.Left, 0), x2 = std::min(area.Right, page.width());
  const int y1 = std::max(area.Top, 0), y2 = std::min(area.Bottom, page.height());
  if (x1 < x2 && y1 < y2) AddRows(page, x1, x2, y1, y2, h);
  return InkLevelsFromHistogram(h);
}

}  // namespace zor
