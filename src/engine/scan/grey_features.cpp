#include "engine/scan/grey_features.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/recognition/features.h"

namespace zor {

namespace {

constexpr std::uint8_t kOutside = 0, kFringe = 1, kSelected = 2;

// The window of the page the character can reach: the selection's bounds
// widened by the fringe, clipped to the page.
struct Window {
  int x0 = 0, y0 = 0, width = 0, height = 0;
  std::size_t at(int i, int j) const { return std::size_t(j) * std::size_t(width) + std::size_t(i); }
};

// Marks the selection's pixels, then those within `fringe` of them (the
// square around each pixel) that are not selected.
std::vector<std::uint8_t> MarkPixels(const TRegion& selection, const Window& w, int fringe) {
  std::vector<std::uint8_t> mark(std::size_t(w.width) * std::size_t(w.height), kOutside);
  for (const TRegion::Row row : selection) {
    const int j = row.y - w.y0;
    if (j < 0 || j >= w.height) continue;
    for (const TRun& r : row.runs) {
      const int i1 = std::max(r.x1 - w.x0, 0), i2 = std::min(r.x2 - w.x0, w.width);
      if (i1 < i2) std::fill(mark.begin() + std::ptrdiff_t(w.at(i1, j)), mark.begin() + std::ptrdiff_t(w.at(i2, j)), kSelected);
    }
  }
  if (fringe <= 0) return mark;
  // Separable: within fringe along the row, then along the column.
  std::vector<std::uint8_t> near(mark.size(), 0);
  for (int j = 0; j < w.height; ++j) {
    int last = -1 - fringe;  // last selected column seen
    for (int i = 0; i < w.width; ++i)
      if (mark[w.at(i, j)] == kSelected) last = i;
      else if (i - last <= fringe) near[w.at(i, j)] = 1;
    last = w.width + fringe;
    for (int i = w.width - 1; i >= 0; --i)
      if (mark[w.at(i, j)] == kSelected) {
        last = i;
        near[w.at(i, j)] = 1;
      } else if (last - i <= fringe) {
        near[w.at(i, j)] = 1;
      }
  }
  for (int i = 0; i < w.width; ++i) {
    int last = -1 - fringe;
    for (int j = 0; j < w.height; ++j)
      if (near[w.at(i, j)]) last = j;
      else if (j - last <= fringe && mark[w.at(i, j)] == kOutside) mark[w.at(i, j)] = kFringe;
    last = w.height + fringe;
    for (int j = w.height - 1; j >= 0; --j)
      if (near[w.at(i, j)]) {
        last = j;
        if (mark[w.at(i, j)] == kOutside) mark[w.at(i, j)] = kFringe;
      } else if (last - j <= fringe && mark[w.at(i, j)] == kOutside) {
        mark[w.at(i, j)] = kFringe;
      }
  }
  return mark;
}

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
  w.width = x1 - w.x0;
  w.height = y1 - w.y0;

  const std::vector<std::uint8_t> mark = MarkPixels(selection, w, fringe);
  const std::array<float, 256> table = CoverageTable(levels);
  const float inkCut = float(options.inkCoverage);
  std::vector<float> cover(mark.size(), 0.0f);
  std::vector<float> colMax(std::size_t(w.width), 0.0f), rowMax(std::size_t(w.height), 0.0f);
  int bx0 = w.width, bx1 = -1, by0 = w.height, by1 = -1;
  for (int j = 0; j < w.height; ++j) {
    const Rgb* src = page.row(w.y0 + j) + w.x0;
    for (int i = 0; i < w.width; ++i) {
      const std::size_t k = w.at(i, j);
      if (mark[k] == kOutside) continue;
      const Rgb c = src[i];
      const int r = int((c >> 16) & 255), g = int((c >> 8) & 255), b = int(c & 255);
      float v = table[std::size_t((299 * r + 587 * g + 114 * b + 500) / 1000)];
      if (v >= inkCut) {
        if (mark[k] == kFringe) continue;  // ink of a neighbour
        bx0 = std::min(bx0, i);
        bx1 = std::max(bx1, i);
        by0 = std::min(by0, j);
        by1 = std::max(by1, j);
      }
      cover[k] = v;
      if (v >= float(options.noiseFloor)) {
        colMax[std::size_t(i)] = std::max(colMax[std::size_t(i)], v);
        rowMax[std::size_t(j)] = std::max(rowMax[std::size_t(j)], v);
      }
    }
  }
  if (bx1 < 0) return out;
  TRect box{w.x0 + bx0, w.y0 + by0, w.x0 + bx1, w.y0 + by1};
  SquareBox(box);
  if (box.isEmptyBox()) return out;

  out.box = box;
  out.inkBox = {w.x0 + LowEdge(colMax, bx0, bx1), w.y0 + LowEdge(rowMax, by0, by1),
                w.x0 + HighEdge(colMax, bx0, bx1), w.y0 + HighEdge(rowMax, by0, by1)};
  const double side = std::max(out.inkBox.width(), out.inkBox.height());
  out.square = {(out.inkBox.left + out.inkBox.right - side) / 2, (out.inkBox.top + out.inkBox.bottom - side) / 2,
                side};
  const TCoverageRaster raster{cover.data(), w.width, w.height, w.width, w.x0, w.y0};
  out.features = AreaCellValues(raster, out.square);
  out.ok = true;
  return out;
}

}  // namespace zor
