#include "engine/scan/local_threshold.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

#include "engine/core/worker_pool.h"

namespace zor {
namespace {

using Word = MonoBitmap::Word;

// Bands of rows worked on at once; each band pays one window of rows to
// start its column sums, so bands stay well taller than a window.
constexpr int kMinBandRows = 256;

// Sauvola over rows [y0, y1) of the plane into out.
void SauvolaBand(const LuminancePlane& plane, const SauvolaParams& params, int r, int y0, int y1,
                 MonoBitmap& out) {
  const int w = plane.width, h = plane.height;
  const std::size_t cols = std::size_t(w);
  // Sums over the window's rows, column by column; a window of at most
  // 255 rows keeps the squares inside 32 bits (255 * 255 * 255 < 2^24).
  std::vector<std::uint32_t> colSum(cols, 0), colSq(cols, 0);
  auto addRow = [&](int y, bool add) {
    const std::uint8_t* p = plane.row(y);
    if (add) {
      for (std::size_t x = 0; x < cols; ++x) {
        colSum[x] += p[x];
        colSq[x] += std::uint32_t(p[x]) * p[x];
      }
    } else {
      for (std::size_t x = 0; x < cols; ++x) {
        colSum[x] -= p[x];
        colSq[x] -= std::uint32_t(p[x]) * p[x];
      }
    }
  };
  // Rows y0 - r - 1 .. y0 + r - 1: the first step below drops the first
  // and adds the last, as every later step does.
  for (int y = std::max(0, y0 - r - 1); y <= std::min(h - 1, y0 + r - 1); ++y) addRow(y, true);

  // Prefix sums along the row: the window sum is two reads away.
  std::vector<std::uint32_t> prefix(cols + 1, 0);
  std::vector<std::uint64_t> prefixSq(cols + 1, 0);
  std::vector<float> threshold(cols);
  std::vector<double> inverseWidth(cols);
  for (int x = 0; x < w; ++x) inverseWidth[std::size_t(x)] = 1.0 / double(std::min(w - 1, x + r) - std::max(0, x - r) + 1);
  const double k = params.k, kOverR = params.k / params.range;

  for (int y = y0; y < y1; ++y) {
    if (y + r < h) addRow(y + r, true);
    if (y - r - 1 >= 0) addRow(y - r - 1, false);
    const int rows = std::min(h - 1, y + r) - std::max(0, y - r) + 1;
    const double inverseRows = 1.0 / double(rows);
    for (std::size_t x = 0; x < cols; ++x) {
      prefix[x + 1] = prefix[x] + colSum[x];
      prefixSq[x + 1] = prefixSq[x] + colSq[x];
    }
    for (int x = 0; x < w; ++x) {
      const std::size_t lo = std::size_t(std::max(0, x - r));
      const std::size_t hi = std::size_t(std::min(w - 1, x + r)) + 1;
      const double inverseCount = inverseRows * inverseWidth[std::size_t(x)];
      const double mean = double(prefix[hi] - prefix[lo]) * inverseCount;
      const double meanSq = double(prefixSq[hi] - prefixSq[lo]) * inverseCount;
      const double deviation = std::sqrt(std::max(0.0, meanSq - mean * mean));
      // m * (1 + k * (s / R - 1)), multiplied out.
      threshold[std::size_t(x)] = float(mean * (1.0 - k) + mean * deviation * kOverR);
    }
    const std::uint8_t* levels = plane.row(y);
    Word* dst = out.row(y);
    for (int wi = 0; wi * MonoBitmap::kWordBits < w; ++wi) {
      const int start = wi * MonoBitmap::kWordBits;
      const int end = std::min(w, start + MonoBitmap::kWordBits);
      Word bits = 0;
      for (int x = start; x < end; ++x)
        bits |= Word(float(levels[x]) <= threshold[std::size_t(x)]) << (x - start);
      dst[wi] = bits;
    }
  }
}

// Pieces of ink as runs joined by union-find: a run joins the runs of the
// row above that it touches, diagonally too.
std::vector<int> PieceHeights(const MonoBitmap& ink) {
  struct Run {
    int x0, x1;  // inclusive
  };
  std::vector<int> parent, top, bottom;
  auto find = [&](int i) {
    while (parent[std::size_t(i)] != i) {
      parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
      i = parent[std::size_t(i)];
    }
    return i;
  };
  std::vector<Run> previous, current;
  int previousFirst = 0;
  const int words = ink.wordsPerRow();
  for (int y = 0; y < ink.height(); ++y) {
    current.clear();
    const Word* row = ink.row(y);
    int x = 0;
    const int w = ink.width();
    while (x < w) {
      int wi = x >> 6;
      Word bits = row[wi] & (~Word(0) << (x & 63));
      while (!bits && ++wi < words) bits = row[wi];
      if (!bits) break;
      const int a = wi * MonoBitmap::kWordBits + std::countr_zero(bits);
      int wj = a >> 6;
      Word gaps = ~row[wj] & (~Word(0) << (a & 63));
      while (!gaps && ++wj < words) gaps = ~row[wj];
      const int end = gaps ? std::min(wj * MonoBitmap::kWordBits + std::countr_zero(gaps), w) : w;
      current.push_back({a, end - 1});
      x = end;
    }
    const int currentFirst = int(parent.size());
    std::size_t j = 0;
    for (std::size_t i = 0; i < current.size(); ++i) {
      const int id = currentFirst + int(i);
      parent.push_back(id);
      top.push_back(y);
      bottom.push_back(y);
      // Runs above that reach from x0 - 1 to x1 + 1.
      while (j < previous.size() && previous[j].x1 < current[i].x0 - 1) ++j;
      for (std::size_t q = j; q < previous.size() && previous[q].x0 <= current[i].x1 + 1; ++q) {
        const int a = find(previousFirst + int(q)), b = find(id);
        if (a == b) continue;
        const int keep = std::min(a, b), drop = std::max(a, b);
        parent[std::size_t(drop)] = keep;
        top[std::size_t(keep)] = std::min(top[std::size_t(keep)], top[std::size_t(drop)]);
        bottom[std::size_t(keep)] = std::max(bottom[std::size_t(keep)], bottom[std::size_t(drop)]);
      }
    }
    previous.swap(current);
    previousFirst = currentFirst;
  }
  std::vector<int> heights;
  for (std::size_t i = 0; i < parent.size(); ++i)
    if (parent[i] == int(i)) heights.push_back(bottom[i] - top[i] + 1);
  return heights;
}

int OddWindow(int side) {
  side = std::clamp(side, 15, 255);
  return side | 1;
}

}  // namespace

LuminancePlane MakeLuminancePlane(const ColourBitmap& bitmap) {
  LuminancePlane plane;
  plane.width = bitmap.width();
  plane.height = bitmap.height();
  plane.levels.resize(std::size_t(plane.width) * std::size_t(plane.height));
  for (int y = 0; y < plane.height; ++y) {
    const Rgb* src = bitmap.row(y);
    std::uint8_t* dst = plane.levels.data() + std::size_t(y) * std::size_t(plane.width);
    // Luminance() written out so that the loop vectorises.
    for (int x = 0; x < plane.width; ++x) {
      const std::uint32_t c = src[x];
      const std::uint32_t sum = 299 * ((c >> 16) & 255) + 587 * ((c >> 8) & 255) + 114 * (c & 255) + 500;
      dst[x] = std::uint8_t(sum / 1000);
    }
  }
  return plane;
}

MonoBitmap SauvolaBinarise(const LuminancePlane& plane, const SauvolaParams& params) {
  MonoBitmap out(plane.width, plane.height);
  if (out.empty()) return out;
  const int r = std::clamp(params.window, 3, 255) / 2;
  const int h = plane.height;
  const int bands = std::clamp(h / kMinBandRows, 1, params.threads > 0 ? params.threads : UsableCores());
  if (bands == 1) {
    SauvolaBand(plane, params, r, 0, h, out);
    return out;
  }
  // Bands write disjoint rows of out.
  std::vector<std::thread> threads;
  threads.reserve(std::size_t(bands - 1));
  auto bandStart = [&](int b) { return int((long long)h * b / bands); };
  for (int b = 1; b < bands; ++b)
    threads.emplace_back([&, b] { SauvolaBand(plane, params, r, bandStart(b), bandStart(b + 1), out); });
  SauvolaBand(plane, params, r, 0, bandStart(1), out);
  for (auto& t : threads) t.join();
  return out;
}

int ChooseSauvolaWindow(const MonoBitmap& roughInk) {
  const int shorter = std::min(roughInk.width(), roughInk.height());
  std::vector<int> heights = PieceHeights(roughInk);
  // Specks of noise and blocks of shadow are no characters.
  const int tallest = std::max(4, shorter / 8);
  std::erase_if(heights, [&](int h) { return h < 4 || h > tallest; });
  if (heights.size() < 5) return OddWindow(shorter / 40);
  const auto middle = heights.begin() + std::ptrdiff_t(heights.size() / 2);
  std::nth_element(heights.begin(), middle, heights.end());
  return OddWindow(2 * *middle);
}

}  // namespace zor
