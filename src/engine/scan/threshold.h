#pragma once
#include "engine/core/colour.h"
#include "engine/core/colour_bitmap.h"
#include "engine/core/mono_bitmap.h"

namespace zor {

// For grey and colour scans, which hold few pixels of exactly one ink
// colour: black and white by the brightness of each pixel.

// 0 (black) .. 255 (white): (299 R + 587 G + 114 B) / 1000, rounded to nearest.
int Luminance(Rgb c);

// Otsu's threshold of the luminance histogram: the level t for which the
// pixels at or below t (ink) and those above it (paper) are best apart (the
// largest variance between the two groups; the lowest such t). -1 when the
// bitmap holds a single level or none: no ink then.
int OtsuThreshold(const ColourBitmap& bitmap);

// Black where the luminance is at most threshold, white elsewhere.
MonoBitmap Binarise(const ColourBitmap& bitmap, int threshold);

}  // namespace zor
