#pragma once
#include <string>
#include <string_view>

#include "engine/core/mono_bitmap.h"

namespace zor {

// A font size as the original platform requested it: the height of the text
// cell (ascent + descent, the generator's 512) or of the em (a point size).
struct FontSize {
  enum class Kind { CellHeight, EmHeight };
  Kind kind = Kind::CellHeight;
  int pixels = 512;
};

// Draws text of one installed font on a 1-bit surface. One instance is used
// by one thread at a time.
class IGlyphRasteriser {
 public:
  virtual ~IGlyphRasteriser() = default;
  // Selects the drawing font: family name as listed, style character
  // (' ', '1' bold, '2' italic, '3' bold italic). False when no installed
  // face has that name and style; the previous font stays selected then.
  virtual bool SelectFont(const std::string& name, char style, FontSize size) = 0;
  // Selects one face of a font file whatever its names (for one of several
  // faces under one name). False when the rasteriser cannot (the default) or
  // the file has no such scalable face; the previous font stays selected.
  virtual bool SelectFontFace(const std::string& file, int index, FontSize size) {
    (void)file, (void)index, (void)size;
    return false;
  }
  // Whether the selected font has its own glyph for the character.
  virtual bool HasGlyph(char c) = 0;
  // Advance width of the text in pixels, no kerning.
  virtual int TextWidth(std::string_view text) = 0;
  // Draws the text in black with its text cell's top-left corner at (x, y),
  // clipped to the surface; white pixels of the surface are left alone.
  virtual void DrawText(MonoBitmap& surface, int x, int y, std::string_view text) = 0;
};

}  // namespace zor
