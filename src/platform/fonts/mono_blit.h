#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/mono_bitmap.h"

namespace zor {

// ORs a FreeType-style 1-bit bitmap (rows of bytes, most significant bit =
// leftmost pixel, a set bit = ink; pitch negative for bottom-up rows) into
// the surface with its top-left pixel at (x, y). Parts outside the surface
// are dropped, never wrapped to another row; the surface's padding bits stay
// white. Bits past `width` in a source row are ignored.
void OrMonoBits(MonoBitmap& surface, int x, int y, const std::uint8_t* buffer, int pitch, int width,
                int rows);

// The same bitmap converted once to the surface's own row layout (64-bit
// words, least significant bit = leftmost pixel, padding bits clear), so a
// glyph drawn again and again costs only shifts and ORs.
struct PackedGlyphBits {
  int width = 0;
  int rows = 0;
  int wordsPerRow = 0;
  std::vector<MonoBitmap::Word> words;  // rows * wordsPerRow
};
PackedGlyphBits PackMonoBits(const std::uint8_t* buffer, int pitch, int width, int rows);
void OrPackedBits(MonoBitmap& surface, int x, int y, const PackedGlyphBits& bits);

}  // namespace zor
