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

Axis MakeAxis(double start, double side, int origin, int extent) {
  Axis axis;
  for (int k = 0; k < kCells; ++k) {
    const double a = start + CellStart(side, k) - origin, b = start + CellEnd(side, k) - origin;
    const int p0 = std::max(0, int(std::floor(a)));
    const int p1 = std::min(extent - 1, int(std::ceil(b)) - 1);
    AxisCell& c = axis.cells[k];
    c.first = p0;
    c.weights = axis.weights.size();
    for (int p = p0; p <= p1; ++p) {
      const double w = std::min(b, double(p + 1)) - std::max(a, double(p));
      axis.weights.push_back(float(std::max(w, 0.0)));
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
  if (!(square.side > 0) || raster.width <= 0 || raster.height <= 0) return out;
  const Axis xs = MakeAxis(square.left, square.side, raster.originX, raster.width);
  const Axis ys = MakeAxis(square.top, square.side, raster.originY, raster.height);

  // The eight column sums of every raster row some cell row reaches, once
  // each: neighbouring cell rows share their boundary rows.
  int rowLo = raster.height, rowHi = -1;
  for (const AxisCell& c : ys.cells)
    if (c.count > 0) {
      rowLo = std::min(rowLo, c.first);
      rowHi = std::max(rowHi, c.first + c.count - 1);
    }
  if (rowHi < rowLo) return out;
  std::vector<float> rowSums(std::size_t(rowHi - rowLo + 1) * kCells, 0.0f);
  for (int y = rowLo; y <= rowHi; ++y) {
    const float* v = raster.values + std::size_t(y) * std::size_t(raster.stride);
    float* sums = rowSums.data() + std::size_t(y - rowLo) * kCells;
    for (int q = 0; q < kCells; ++q) {
      const AxisCell& c = xs.cells[q];
      const float* w = xs.weights.data() + c.weights;
      float s = 0;
      for (int i = 0; i < c.count; ++i) s += w[i] * v[c.first + i];
      sums[q] = s;
    }
  }

  const double area = (square.side / kCells) * (square.side / kCells);
  for (int r = 0; r < kCells; ++r) {
    const AxisCell& c = ys.cells[r];
    const float* w = ys.weights.data() + c.weights;
    double cell[kCells] = {};
    for (int i = 0; i < c.count; ++i) {
      const float* sums = rowSums.data() + std::size_t(c.first + i - rowLo) * kCells;
      for (int q = 0; q < kCells; ++q) cell[q] += double(w[i]) * sums[q];
    }
    for (int q = 0; q < kCells; ++q) out[std::size_t(r * kCells + q)] = float(std::clamp(cell[q] / area, 0.0, 1.0));
  }
  return out;
}

}  // namespace zor
