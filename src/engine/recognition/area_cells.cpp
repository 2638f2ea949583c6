#include "engine/recognition/area_cells.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zor {

namespace {

constexpr int kCells = 8;

// The pixels of the raster that one cell reaches along one axis, with the
// length of each inside the cell.
struct AxisCell {
  int first = 0;
  int count = 0;
  std::size_t weights = 0;  // index of the first weight
};

struct Axis {
  AxisCell cells[kCells];
  std::vector<float> weights;
};

// Lengths in page pixels, positions in raster pixels of `size` page pixels.
Axis MakeAxis(double start, double side, int origin, int extent, int size) {
  Axis axis;
  for (int k = 0; k < kCells; ++k) {
    const double a = (start + CellStart(side, k) - origin) / size, b = (start + CellEnd(side, k) - origin) / size;
    const int p0 = std::max(0, int(std::floor(a)));
    const int p1 = std::min(extent - 1, int(std::ceil(b)) - 1);
    AxisCell& c = axis.cells[k];
    c.first = p0;
    c.weights = axis.weights.size();
    for (int p = p0; p <= p1; ++p) {
      const double w = std::min(b, double(p + 1)) - std::max(a, double(p));
      axis.weights.push_back(float(std::max(w, 0.0) * size));
    }
    c.count = std::max(0, p1 - p0 + 1);
  }
  return axis;
}

}  // namespace

double CellStart(double side, int q) { return side * (63.0 * q - 0.5) / 512.0; }
double CellEnd(double side, int q) { return side * (63.0 * q + 63.5) / 512.0; }

TFeatureVector AreaCellValues(const TCoverageRaster& raster, const TSquareF& square) {
  TFeatureVector out{};
  if (!(square.side > 0) || raster.width <= 0 || raster.height <= 0 || raster.pixelSize <= 0) return out;
  const int size = raster.pixelSize;
  const Axis xs = MakeAxis(square.left, square.side, raster.originX, raster.width, size);
  const Axis ys = MakeAxis(square.top, square.side, raster.originY, raster.height, size);

  // Down the columns first, cell row by cell row: each column's weighed sum
  // over the rows the cell row reaches. Every column is added up on its
  // own, so this runs as vector code; across a row only eight short sums
  // remain per cell row.
  int colLo = raster.width, colHi = -1;
  for (const AxisCell& c : xs.cells)
    if (c.count > 0) {
      colLo = std::min(colLo, c.first);
      colHi = std::max(colHi, c.first + c.count - 1);
    }
  if (colHi < colLo) return out;
  const int span = colHi - colLo + 1;
  std::vector<float> columns(static_cast<std::size_t>(span));
  const double area = (square.side / kCells) * (square.side / kCells);
  for (int r = 0; r < kCells; ++r) {
    const AxisCell& rows = ys.cells[r];
    if (rows.count == 0) continue;
    std::fill(columns.begin(), columns.end(), 0.0f);
    float* __restrict acc = columns.data();
    for (int i = 0; i < rows.count; ++i) {
      const float wy = ys.weights[rows.weights + std::size_t(i)];
      const float* __restrict v =
          raster.values + std::size_t(rows.first + i) * std::size_t(raster.stride) + std::size_t(colLo);
      for (int x = 0; x < span; ++x) acc[x] += wy * v[x];
    }
    for (int q = 0; q < kCells; ++q) {
      const AxisCell& c = xs.cells[q];
      const float* w = xs.weights.data() + c.weights;
      double sum = 0;
      for (int i = 0; i < c.count; ++i) sum += double(w[i]) * acc[c.first - colLo + i];
      out[std::size_t(r * kCells + q)] = float(std::clamp(sum / area, 0.0, 1.0));
    }
  }
  return out;
}

}  // namespace zor
