#pragma once
#include "engine/core/colour_bitmap.h"
#include "engine/core/geometry.h"
#include "engine/database/pattern_record.h"
#include "engine/recognition/area_cells.h"
#include "engine/scan/ink_levels.h"
#include "engine/scan/region.h"

namespace zor {

// Features of a character on a grey or colour page, measured on the grey
// levels themselves rather than on a black-and-white copy: at small sizes
// the threshold's jagged edges would decide the 64 fractions, while the grey
// levels hold the very coverage the stored patterns measure.

// The ink's extent in continuous page coordinates (pixel (x, y) covers
// [x, x + 1) x [y, y + 1)), to a fraction of a pixel.
struct TInkBoxF {
  double left = 0;
  double top = 0;
  double right = 0;   // the far edges: right - left is the ink's width
  double bottom = 0;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};

struct TGreyFeatureOptions {
  // Pixels the selection is widened by, so that the partly covered pixels
  // around the ink it holds count too.
  int fringe = 1;
  // Coverage from which a pixel is ink: the pixel box is taken over such
  // pixels, and a pixel of the fringe this dark belongs to another shape.
  double inkCoverage = 0.5;
  // Coverage below which a column or row of the ink's outline is taken as
  // paper when the edges are placed: grey noise, not ink.
  double noiseFloor = 0.1;
};

struct TGreyFeatures {
  // Inclusive, squared as SquareBox squares it: the box of the pixels that
  // are ink (see inkCoverage), in the role of the marked rectangle.
  TRect box;
  // False when the selection holds no shape of at least two ink pixels in
  // width or height (as for black-and-white pages); nothing else is set then.
  bool ok = false;
  TFeatureVector features{};
  TInkBoxF inkBox;   // the ink's extent, each edge placed within its pixel
  TSquareF square;   // inkBox squared: the area whose cells were measured
};

// The character made of the page's pixels in the selection and its fringe:
// each pixel's coverage is its darkness between the levels' paper and ink.
// The ink box is placed to a fraction of a pixel from the coverage at its
// edges, squared about its centre, and each of its 8 x 8 cells gets the mean
// coverage over its area, every pixel weighed by the part of it in the cell
// (AreaCellValues), so that the values estimate the ink fractions a large
// binary rendering of the same glyph gives.
TGreyFeatures GreyCharacterFeatures(const ColourBitmap& page, const TRegion& selection,
                                    const TInkLevels& levels,
                                    const TGreyFeatureOptions& options = {});

}  // namespace zor
