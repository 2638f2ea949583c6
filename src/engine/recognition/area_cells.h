#pragma once
#include <cstdint>

#include "engine/database/pattern_record.h"

namespace zor {

// Ink coverage in 0 .. 1 per pixel of a window of the page: value (i, j) at
// values[j * stride + i] belongs to page pixel (originX + i, originY + j).
// Page pixel (x, y) covers the area [x, x + 1) x [y, y + 1). With a pixel
// size of k, each value stands for a block of k x k page pixels, the one at
// (originX + k i, originY + k j).
struct TCoverageRaster {
  const float* values = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  int originX = 0;
  int originY = 0;
  int pixelSize = 1;
};

// A square in continuous page coordinates.
struct TSquareF {
  double left = 0;
  double top = 0;
  double side = 0;
};

// The 64 cell values of the square: each the mean coverage over the cell's
// area, every pixel weighed by the part of it inside the cell; the square's
// area outside the raster counts as paper.
//
// The cells are where CountCells puts its sample points, seen as areas:
// a box of side W takes points at W i / 512 (i = 0 .. 504), and a cell 64
// consecutive ones of them, 1/512 of the side apart. Cell column q is thus
// the interval left + side (63 q - 0.5) / 512 .. left + side (63 q + 63.5) / 512:
// one eighth of the side, neighbouring cells overlapping by 1/512 and the
// last 1/70 or so of the square in no cell, exactly as in the stored
// patterns. A side of 0 or less gives cells of 0.
TFeatureVector AreaCellValues(const TCoverageRaster& raster, const TSquareF& square);

// Column q's interval (or row r's, measured from the top) as offsets from
// the square's left (top) edge.
double CellStart(double side, int q);
double CellEnd(double side, int q);

}  // namespace zor
