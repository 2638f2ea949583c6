#pragma once
#include <array>
#include <cstdint>

#include "engine/core/colour.h"
#include "engine/core/colour_bitmap.h"
#include "engine/core/geometry.h"

namespace zor {

// The luminance of bare paper and of solid ink on a grey or colour page, so
// that a pixel's darkness can be read as the share of it that ink covers.
struct TInkLevels {
  double paper = 255.0;
  double ink = 0.0;
  // False when the page showed no two levels apart (a blank page): the
  // defaults above stand then.
  bool ok = false;

  // (paper - luminance) / (paper - ink), clamped to 0 .. 1.
  double Coverage(double luminance) const;
};

// The paper and ink levels of the whole page: the commonest luminance on
// either side of the Otsu split of the luminance histogram. Solid ink shows
// as a peak of its own even in small text, where most dark pixels are only
// partly covered; the mean of the dark side would lie too near the paper.
TInkLevels EstimateInkLevels(const ColourBitmap& page);
// The same over the pixels of area (right and bottom exclusive, clipped to
// the page): for pages lit unevenly, the neighbourhood of one character.
TInkLevels EstimateInkLevels(const ColourBitmap& page, const TRect& area);
// The same from a luminance histogram.
TInkLevels InkLevelsFromHistogram(const std::array<std::uint64_t, 256>& histogram);

}  // namespace zor
