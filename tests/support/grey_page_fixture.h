#pragma once
// Grey pages with exactly known ink: a shape given in continuous page
// coordinates, each pixel's grey level set by the share of it the shape
// covers, as an anti-aliased rendering gives it.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "engine/core/colour_bitmap.h"
#include "engine/core/mono_bitmap.h"
#include "engine/scan/region.h"

namespace zor::testing {

using PageShape = std::function<bool(double, double)>;  // inside at a page point

// Share of pixel (x, y) inside the shape, from a 16 x 16 grid of points.
inline double PixelCoverage(const PageShape& inside, int x, int y) {
  int n = 0;
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 16; ++i) n += inside(x + (i + 0.5) / 16, y + (j + 0.5) / 16);
  return n / 256.0;
}

struct GreyPage {
  ColourBitmap page;
  std::vector<double> coverage;  // row-major, the truth
  double at(int x, int y) const { return coverage[std::size_t(y) * page.width() + x]; }
};

// paper - (paper - ink) * coverage, with normal noise of the given spread.
inline GreyPage MakeGreyPage(int w, int h, const PageShape& inside, int paper = 235, int ink = 25,
                             double noise = 0, unsigned seed = 1) {
  GreyPage g{ColourBitmap(w, h), std::vector<double>(std::size_t(w) * h, 0.0)};
  std::mt19937 rng(seed);
  std::normal_distribution<double> n(0.0, noise > 0 ? noise : 1.0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double c = PixelCoverage(inside, x, y);
      g.coverage[std::size_t(y) * w + x] = c;
      double v = paper - (paper - ink) * c;
      if (noise > 0) v += n(rng);
      const int l = int(std::clamp(std::lround(v), 0L, 255L));
      g.page.setPixel(x, y, (Rgb(l) << 16) | (Rgb(l) << 8) | Rgb(l));
    }
  return g;
}

// The same shape scaled by `scale` about the origin, drawn in black where a
// pixel's centre is inside: what the generator measures the patterns on.
inline MonoBitmap DrawLarge(const PageShape& inside, int w, int h, int scale) {
  MonoBitmap bm(w * scale, h * scale);
  for (int y = 0; y < bm.height(); ++y)
    for (int x = 0; x < bm.width(); ++x)
      if (inside((x + 0.5) / scale, (y + 0.5) / scale)) bm.setPixel(x, y, true);
  return bm;
}

// The pixels whose coverage is at least `cut`: what a click of the wand on
// the black-and-white page would select.
inline TRegion InkRegion(const GreyPage& g, double cut = 0.5) {
  TRegionBuilder b;
  for (int y = 0; y < g.page.height(); ++y)
    for (int x = 0; x < g.page.width(); ++x)
      if (g.at(x, y) >= cut) b.addRun(y, x, x + 1);
  return b.take();
}

inline PageShape Rect(double l, double t, double r, double b) {
  return [=](double x, double y) { return x >= l && x < r && y >= t && y < b; };
}
inline PageShape Ring(double cx, double cy, double outer, double inner) {
  return [=](double x, double y) {
    const double d = std::hypot(x - cx, y - cy);
    return d < outer && d >= inner;
  };
}
inline PageShape Union(PageShape a, PageShape b) {
  return [=](double x, double y) { return a(x, y) || b(x, y); };
}

}  // namespace zor::testing
