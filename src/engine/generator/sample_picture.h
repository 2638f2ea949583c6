#pragma once
#include <array>
#include <string>

#include "engine/core/mono_bitmap.h"
#include "engine/generator/rasteriser.h"

namespace zor {

// The font sample: the alphabet in two lines per case and the digits, at
// 28 points on a 96 dpi surface.
constexpr int kSamplePoints = 28;
constexpr int kSamplePixels = (kSamplePoints * 96 + 36) / 72;  // rounded: 37
constexpr int kSampleHeight = 200;
constexpr int kSampleMargin = 10;
constexpr int kSampleLineStep = 36;

// The five lines in the selected font: each alphabet starts split after
// "I"/"i", and letters move from the second line to the first while the first
// is narrower and the second is not empty; then "0123456789".
std::array<std::string, 5> SampleLines(IGlyphRasteriser& rasteriser);

// The sample picture of a font variant: as wide as the widest line plus 20,
// 200 high, white, lines at x 10 and y 10, 46, 82, 118, 154. Throws ZorError
// when the rasteriser has no such font (a substitute would show another face).
MonoBitmap RenderFontSample(IGlyphRasteriser& rasteriser, const std::string& name, char style);

}  // namespace zor
