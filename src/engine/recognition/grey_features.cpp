#include "engine/recognition/grey_features.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/recognition/features.h"

namespace zor {

namespace {

constexpr std::uint8_t kOutside = 0, kFringe = 1, kSelected = 2;

// The window of the page the character can reach: the selection's bounds
// widened by the fringe, clipped to the page. Large characters are read on a
// coarser grid: one pixel of each block of step x step, the one at offset
// (step / 2, step / 2) in it, stands for the block, so that the cost stays
// that of a character of about kMaxSamples pixels; their cells span many
// blocks, and the coverage a pixel adds beside its block is not needed there.
constexpr int kMaxSamples = 96;

struct Window {
  int x0 = 0, y0 = 0;            // page position of block (0, 0)
  int step = 1, offset = 0;      // block size, and the read pixel's place in it
  int width = 0, height = 0;     // in blocks
  std::size_t at(int i, int j) const { return std::size_t(j) * std::size_t(width) + std::size_t(i); }
  // The first block whose read pixel lies at or after page coordinate v.
  int blockX(long long v) const { return int(CeilDiv(v - x0 - offset, step)); }
  static long long CeilDiv(long long a, int b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }
};

// Marks the blocks whose read pixel lies within `fringe` of the selection
// (the square around each selected pixel), then those on selected pixels:
// run by run, never pixel by pixel.
std::vector<std::uint8_t> MarkPixels(const TRegion& selection, const Window& w, int fringe) {
  std::vector<std::uint8_t> mark(std::size_t(w.width) * std::size_t(w.height), kOutside);
  auto fill = [&](long long y, long long x1, long long x2, std::uint8_t value) {
    const long long dy = y - w.y0 - w.offset;
    if (dy < 0 || dy % w.step != 0) return;
    const long long j = dy / w.step;
    if (j >= w.height) return;
    const int i1 = std::max(w.blockX(x1), 0), i2 = std::min(w.blockX(x2), w.width);
    if (i1 < i2)
      std::fill(mark.begin() + std::ptrdiff_t(w.at(i1, int(j))), mark.begin() + std::ptrdiff_t(w.at(i2, int(j))), value);
  };
  if (fringe > 0)
    for (const TRegion::Row row : selection)
      for (int dy = -fringe; dy <= fringe; ++dy)
        for (const TRun& r : row.runs) fill((long long)row.y + dy, (long long)r.x1 - fringe, (long long)r.x2 + fringe, kFringe);
  for (const TRegion::Row row : selection)
    for (const TRun& r : row.runs) fill(row.y, r.x1, r.x2, kSelected);
  return mark;
}

// How a pixel's colour becomes its coverage, and the levels that decide what
// counts. Coverage in 0 .. 1 is compared and maximised through its bits: for
// floats that are not negative these order as integers do, and integer code
// runs as vector code where float comparisons would not.
struct CoverageRule {
  float scale = 0, offset = 0;
  std::int32_t one = std::bit_cast<std::int32_t>(1.0f);
  std::int32_t inkCut = 0, floor = 0;
};

// One row of the window: each pixel's coverage, then each column's highest
// coverage from the floor up so far; returns the row's highest. Without
// branches, so that it runs as vector code: a pixel outside the selection
// and its fringe, or a fringe pixel dark enough to be ink (a neighbour's),
// gets no coverage.
#if defined(__GNUC__)
#define ZOR_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define ZOR_ALWAYS_INLINE inline
#endif
ZOR_ALWAYS_INLINE std::int32_t CoverRowImpl(const CoverageRule& rule, const Rgb* __restrict src,
                                            const std::uint8_t* __restrict m, float* __restrict cv,
                                            std::int32_t* __restrict colMax, int width) {
  for (int i = 0; i < width; ++i) {
    const std::uint32_t c = src[i];
    const float l = float(int(299 * ((c >> 16) & 255) + 587 * ((c >> 8) & 255) + 114 * (c & 255)));
    const std::int32_t v = std::min(std::max(std::bit_cast<std::int32_t>(l * rule.scale + rule.offset), 0), rule.one);
    const std::int32_t mi = m[i];
    const std::int32_t keep = (mi == kSelected) | ((mi == kFringe) & (v < rule.inkCut));
    cv[i] = std::bit_cast<float>(keep ? v : 0);
  }
  std::int32_t highest = 0;
  for (int i = 0; i < width; ++i) {
    const std::int32_t v = std::bit_cast<std::int32_t>(cv[i]);
    const std::int32_t seen = v >= rule.floor ? v : 0;
    colMax[i] = std::max(colMax[i], seen);
    highest = std::max(highest, seen);
  }
  return highest;
}

using CoverRowFn = std::int32_t (*)(const CoverageRule&, const Rgb*, const std::uint8_t*, float*, std::int32_t*,
                                    int);

std::int32_t CoverRowPortable(const CoverageRule& rule, const Rgb* src, const std::uint8_t* m, float* cv,
                              std::int32_t* colMax, int width) {
  return CoverRowImpl(rule, src, m, cv, colMax, width);
}

#if defined(__GNUC__) && defined(__x86_64__)
// Twice the lanes where the processor has them.
__attribute__((target("avx2"))) std::int32_t CoverRowAvx2(const CoverageRule& rule, const Rgb* src,
                                                          const std::uint8_t* m, float* cv, std::int32_t* colMax,
                                                          int width) {
  return CoverRowImpl(rule, src, m, cv, colMax, width);
}
CoverRowFn ChooseCoverRow() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? CoverRowAvx2 : CoverRowPortable;
}
#else
CoverRowFn ChooseCoverRow() { return CoverRowPortable; }
#endif

// A profile along one axis (each column's or row's highest coverage),
// read from either end: at(k) is the k-th value counted from that end.
struct ProfileEnd {
  const std::vector<float>& p;
  bool fromHigh;
  int size() const { return int(p.size()); }
  float at(int k) const { return p[std::size_t(fromHigh ? size() - 1 - k : k)]; }
};

// How far from its end of the profile the ink begins, to a fraction of a
// pixel; `first` is the first index from that end that is ink and `limit` the
// last one. Two readings, each right where the other is wrong, are averaged:
// - the first pixel with coverage holds ink over its inner 1 - coverage:
//   exact for a sharp straight edge, too far out where blur spreads the edge;
// - the coverage before the first full stroke, packed solid against it:
//   exact for a straight edge however blurred (blur moves ink but keeps its
//   amount), too far in at a tapering serif or a round. A stroke that never
//   reaches full coverage is thinner than a pixel, taken as centred in it.
double InkEdge(const ProfileEnd& e, int first, int limit) {
  int outer = first;
  while (outer > 0 && e.at(outer - 1) > 0) --outer;
  const double fromFirstPixel = outer + (1.0 - e.at(outer));
  int peak = first;
  while (peak + 1 <= limit && e.at(peak + 1) > e.at(peak)) ++peak;
  double before = 0;
  for (int k = peak; k >= 0 && e.at(k) > 0; --k) before += e.at(k);
  const double fromAmount = peak + 1 - before - (1.0 - e.at(peak)) / 2;
  return std::clamp((fromFirstPixel + fromAmount) / 2, 0.0, double(first) + 1);
}

double LowEdge(const std::vector<float>& p, int first, int last) {
  return InkEdge({p, false}, first, last);
}
double HighEdge(const std::vector<float>& p, int first, int last) {
  const int n = int(p.size());
  return n - InkEdge({p, true}, n - 1 - last, n - 1 - first);
}

}  // namespace

TGreyFeatures GreyCharacterFeatures(const ColourBitmap& page, const TRegion& selection,
                                    const TInkLevels& levels, const TGreyFeatureOptions& options) {
  TGreyFeatures out;
  if (selection.isEmpty() || page.empty()) return out;
  const int fringe = std::max(options.fringe, 0);
  const TRect bounds = selection.bounds();
  Window w;
  auto clampTo = [](long long v, int hi) { return int(std::clamp<long long>(v, 0, hi)); };
  w.x0 = clampTo((long long)bounds.Left - fringe, page.width());
  w.y0 = clampTo((long long)bounds.Top - fringe, page.height());
  const int x1 = clampTo((long long)bounds.Right + fringe, page.width());
  const int y1 = clampTo((long long)bounds.Bottom + fringe, page.height());
  if (x1 <= w.x0 || y1 <= w.y0) return out;
  w.step = std::max(1, (std::max(x1 - w.x0, y1 - w.y0) + kMaxSamples - 1) / kMaxSamples);
  w.offset = w.step / 2;
  // Blocks whose read pixel lies inside the page.
  w.width = int(Window::CeilDiv(x1 - w.x0 - w.offset, w.step));
  w.height = int(Window::CeilDiv(y1 - w.y0 - w.offset, w.step));
  if (w.width <= 0 || w.height <= 0) return out;

  const std::vector<std::uint8_t> mark = MarkPixels(selection, w, fringe);
  CoverageRule rule;
  // Luminance (299 R + 587 G + 114 B) / 1000 to coverage in one multiply-add;
  // the weights add up to 1000, so a grey pixel's luminance is its level.
  const double range = levels.paper - levels.ink;
  rule.scale = range > 0 ? float(-1.0 / (1000.0 * range)) : 0.0f;
  rule.offset = range > 0 ? float(levels.paper / range) : 0.0f;
  rule.inkCut = std::bit_cast<std::int32_t>(float(options.inkCoverage));
  rule.floor = std::bit_cast<std::int32_t>(float(options.noiseFloor));
  // Every value is written row by row, so it needs no clearing first.
  const std::unique_ptr<float[]> cover(new float[mark.size()]);
  std::vector<std::int32_t> colMax(std::size_t(w.width), 0);
  std::vector<float> rowMax(std::size_t(w.height), 0.0f), colMaxF(std::size_t(w.width), 0.0f);
  static const CoverRowFn coverRow = ChooseCoverRow();
  // A selected pixel is ink when its coverage reaches the cut, and no other
  // pixel keeps coverage that high; so the profiles, which keep all coverage
  // from the floor up, tell the ink's rows and columns too.
  const std::int32_t inkCut = std::max(rule.inkCut, rule.floor);
  int by0 = w.height, by1 = -1;
  std::vector<Rgb> picked(w.step > 1 ? std::size_t(w.width) : 0);
  for (int j = 0; j < w.height; ++j) {
    const Rgb* src = page.row(w.y0 + w.step * j + w.offset) + w.x0 + w.offset;
    if (w.step > 1) {
      for (int i = 0; i < w.width; ++i) picked[std::size_t(i)] = src[std::size_t(i) * std::size_t(w.step)];
      src = picked.data();
    }
    const std::int32_t rm = coverRow(rule, src, mark.data() + w.at(0, j), cover.get() + w.at(0, j),
                                     colMax.data(), w.width);
    rowMax[std::size_t(j)] = std::bit_cast<float>(rm);
    if (rm >= inkCut) {
      by0 = std::min(by0, j);
      by1 = j;
    }
  }
  for (std::size_t i = 0; i < colMax.size(); ++i) colMaxF[i] = std::bit_cast<float>(colMax[i]);
  int bx0 = 0, bx1 = w.width - 1;
  while (bx0 < w.width && colMax[std::size_t(bx0)] < inkCut) ++bx0;
  while (bx1 >= 0 && colMax[std::size_t(bx1)] < inkCut) --bx1;
  if (bx1 < 0) return out;
  TRect box{w.x0 + w.step * bx0 + w.offset, w.y0 + w.step * by0 + w.offset, w.x0 + w.step * bx1 + w.offset,
            w.y0 + w.step * by1 + w.offset};
  SquareBox(box);
  if (box.isEmptyBox()) return out;

  out.box = box;
  out.inkBox = {w.x0 + w.step * LowEdge(colMaxF, bx0, bx1), w.y0 + w.step * LowEdge(rowMax, by0, by1),
                w.x0 + w.step * HighEdge(colMaxF, bx0, bx1), w.y0 + w.step * HighEdge(rowMax, by0, by1)};
  const double side = std::max(out.inkBox.width(), out.inkBox.height());
  out.square = {(out.inkBox.left + out.inkBox.right - side) / 2, (out.inkBox.top + out.inkBox.bottom - side) / 2,
                side};
  const TCoverageRaster raster{cover.get(), w.width, w.height, w.width, w.x0, w.y0, w.step};
  out.features = AreaCellValues(raster, out.square);
  out.ok = true;
  return out;
}

}  // namespace zor
