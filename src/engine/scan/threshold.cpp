/*
 * Turns a colour page into black and white by luminance, where a pixel is ink when it is at or
 * below a level. MakeInk reduces the page to a luminance plane, takes a histogram of it and finds
 * one level by Otsu's method, unless the user fixed the level. Under Auto that level also serves
 * to measure how uneven the paper is, and this decides whether a Sauvola pass replaces the
 * single-level result. ThresholdChoice carries the request in and ThresholdReport carries back
 * what was done. A level of -1 means no ink throughout, since no luminance is below 0.
 */
#include "engine/scan/threshold.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/ascii.h"
#include "engine/scan/local_threshold.h"

namespace zor {
namespace {

using Histogram = std::array<std::uint64_t, 256>;

Histogram PlaneHistogram(const LuminancePlane& plane) {
  Histogram histogram{};
  for (std::uint8_t v : plane.levels) ++histogram[v];
  return histogram;
}

// Packs each row a word at a time, the leftmost pixel in the lowest bit. In a last word that is
// only partly used, the bits past the width stay 0, that is, white.
MonoBitmap BinarisePlane(const LuminancePlane& plane, int threshold) {
  MonoBitmap out(plane.width, plane.height);
  const int w = plane.width;
  for (int y = 0; y < plane.height; ++y) {
    const std::uint8_t* levels = plane.row(y);
    MonoBitmap::Word* dst = out.row(y);
    for (int start = 0, wi = 0; start < w; start += MonoBitmap::kWordBits, ++wi) {
      const int end = std::min(w, start + MonoBitmap::kWordBits);
      MonoBitmap::Word bits = 0;
      for (int x = start; x < end; ++x) bits |= MonoBitmap::Word(int(levels[x]) <= threshold) << (x - start);
      dst[wi] = bits;
    }
  }
  return out;
}

// The level at or below which the given share of a histogram's pixels lie.
int Percentile(const Histogram& histogram, std::uint64_t total, double share) {
  // The share is truncated to a whole count and must be exceeded: of 64 pixels, 0.9 gives 57, so
  // the level holding the 58th darkest pixel is returned. An empty histogram gives 255.
  const auto wanted = std::uint64_t(share * double(total));
  std::uint64_t seen = 0;
  for (int v = 0; v < 256; ++v) {
    seen += histogram[std::size_t(v)];
    if (seen > wanted) return v;
  }
  return 255;
}

// Tiles of about this many pixels' side per 512 of the page.
constexpr int kTiles = 512;
constexpr double kPaperShare = 0.9;

double Unevenness(const LuminancePlane& plane, const Histogram& histogram, int otsu) {
  // Besides giving 0 for a page of one level, this keeps out empty pages, for which the list of
  // tile levels below would have no element to index.
  if (otsu < 0) return 0;
  const int w = plane.width, h = plane.height;
  // A page of 2048 x 1024 gives tiles of 64 pixels, 32 x 16 of them. The minimum of 16 leaves a
  // full tile 64 samples on small pages.
  const int side = std::max(16, int(std::sqrt(double(w) * double(h) / kTiles)));
  std::vector<int> paper;
  Histogram tile{};
  for (int ty = 0; ty < h; ty += side)
    for (int tx = 0; tx < w; tx += side) {
      tile.fill(0);
      std::uint64_t count = 0;
      // Every other pixel both ways: a tile's paper level needs no more.
      for (int y = ty; y < std::min(h, ty + side); y += 2) {
        const std::uint8_t* levels = plane.row(y);
        for (int x = tx; x < std::min(w, tx + side); x += 2, ++count) ++tile[levels[x]];
      }
      paper.push_back(Percentile(tile, count, kPaperShare));
    }
  std::sort(paper.begin(), paper.end());
  const auto at = [&](double share) { return paper[std::min(paper.size() - 1, std::size_t(share * double(paper.size())))]; };
  const int dark = at(0.05), bright = at(0.95);
  std::uint64_t inkCount = 0;
  double inkSum = 0;
  for (int v = 0; v <= otsu; ++v) {
    inkCount += histogram[std::size_t(v)];
    inkSum += double(v) * double(histogram[std::size_t(v)]);
  }
  const double ink = inkSum / double(std::max<std::uint64_t>(1, inkCount));
  // At least 1, so that the division is defined. With tile levels from 180 to 220 and mean ink 60,
  // the result is 40 / 160 = 0.25, which is not yet above kUnevenLight.
  const double contrast = std::max(1.0, double(bright) - ink);
  return double(bright - dark) / contrast;
}

}  // namespace

int Luminance(Rgb c) {
  const int r = int((c >> 16) & 255), g = int((c >> 8) & 255), b = int(c & 255);
  // The weights add up to 1000, so white stays exactly 255 and the result can index a histogram of
  // 256 levels; the 500 does the rounding.
  return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

int OtsuLevel(const std::array<std::uint64_t, 256>& histogram) {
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
  // Stops at 254 because nothing lies above 255.
  for (int t = 0; t < 255; ++t) {
    below += histogram[std::size_t(t)];
    sumBelow += double(t) * double(histogram[std::size_t(t)]);
    const std::uint64_t above = total - below;
    if (below == 0 || above == 0) continue;
    const double m0 = sumBelow / double(below), m1 = (sumAll - sumBelow) / double(above);
    const double variance = double(below) * double(above) * (m0 - m1) * (m0 - m1);
    // Strictly greater, so the lowest of equal levels wins: with only levels 10 and 200 present,
    // each t from 10 to 199 scores the same and 10 is returned.
    if (variance > bestVariance) {
      bestVariance = variance;
      best = t;
    }
  }
  return best;
}

int OtsuThreshold(const ColourBitmap& bitmap) {
  Histogram histogram{};
  for (int y = 0; y < bitmap.height(); ++y) {
    const Rgb* row = bitmap.row(y);
    for (int x = 0; x < bitmap.width(); ++x) ++histogram[std::size_t(Luminance(row[x]))];
  }
  return OtsuLevel(histogram);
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

std::optional<ThresholdChoice> ParseThresholdChoice(std::string_view text, std::string* error) {
  const std::string lower = AsciiLower(std::string(text));
  if (lower == "auto") return ThresholdChoice{ThresholdMethod::Auto, 0};
  if (lower == "otsu") return ThresholdChoice{ThresholdMethod::Otsu, 0};
  if (lower == "sauvola") return ThresholdChoice{ThresholdMethod::Sauvola, 0};
  int level = -1;
  const char* end = text.data() + text.size();
  const auto [stop, fault] = std::from_chars(text.data(), end, level);
  // The whole text must be the number: "12x" stops early, and " 12" or "+12" does not parse at
  // all.
  if (!text.empty() && fault == std::errc() && stop == end && level >= 0 && level <= 255)
    return ThresholdChoice{ThresholdMethod::Fixed, level};
  if (error)
    *error = "the threshold is auto, otsu, sauvola or a level from 0 to 255 (the brightest "
             "level counted as ink), not '" + std::string(text) + "'";
  return std::nullopt;
}

std::string FormatThresholdChoice(const ThresholdChoice& choice) {
  switch (choice.method) {
    case ThresholdMethod::Auto: return "auto";
    case ThresholdMethod::Otsu: return "otsu";
    case ThresholdMethod::Sauvola: return "sauvola";
    case ThresholdMethod::Fixed: break;
  }
  return std::to_string(choice.level);
}

double LightUnevenness(const ColourBitmap& page) {
  const LuminancePlane plane = MakeLuminancePlane(page);
  const Histogram histogram = PlaneHistogram(plane);
  return Unevenness(plane, histogram, OtsuLevel(histogram));
}

MonoBitmap MakeInk(const ColourBitmap& page, const ThresholdChoice& choice, ThresholdReport* report) {
  ThresholdReport done;
  const LuminancePlane plane = MakeLuminancePlane(page);
  MonoBitmap ink;
  if (choice.method == ThresholdMethod::Fixed) {
    done.method = ThresholdMethod::Fixed;
    // -1 is let through and gives a blank page; anything lower has the same effect.
    done.level = std::clamp(choice.level, -1, 255);
    ink = BinarisePlane(plane, done.level);
  } else {
    const Histogram histogram = PlaneHistogram(plane);
    const int otsu = OtsuLevel(histogram);
    // Made even when Sauvola is asked for, because its window is chosen from this ink.
    ink = BinarisePlane(plane, otsu);
    done.level = otsu;
    bool local = choice.method == ThresholdMethod::Sauvola;
    if (choice.method == ThresholdMethod::Auto) {
      done.unevenness = Unevenness(plane, histogram, otsu);
      local = done.unevenness > kUnevenLight;
    }
    if (local) {
      done.method = ThresholdMethod::Sauvola;
      done.window = ChooseSauvolaWindow(ink);
      done.level = -1;
      ink = SauvolaBinarise(plane, SauvolaParams{done.window});
    }
  }
  if (report) *report = done;
  return ink;
}

}  // namespace zor
