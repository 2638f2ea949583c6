#pragma once
// FreeType helpers shared by the font catalogue and the rasteriser.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace zor::ft {

// Chooses the charmap used for text: Unicode, else Microsoft Symbol (whose
// letters sit at U+F000 + code, as the original platform maps them), else
// the face's first charmap.
void SelectTextCharmap(FT_Face face);
// Glyph index of a text byte (read as Latin-1); 0 when the face lacks it.
FT_UInt CharGlyphIndex(FT_Face face, unsigned char c);

// A name table string (Windows platform, English preferred; then the Unicode
// and Macintosh platforms) as UTF-8; empty when the face has none.
std::string SfntName(FT_Face face, unsigned nameId);

// The text cell in font units: ascent above and descent below the baseline.
// OS/2 usWinAscent / usWinDescent where present; otherwise FreeType's
// ascender / descender (for Type 1 fonts taken from the font's bounding
// box); otherwise the bounding box itself.
struct CellUnits {
  long ascent = 0;
  long descent = 0;
  long height() const { return ascent + descent; }
};
CellUnits FaceCellUnits(FT_Face face);

// UTF-16 big-endian bytes to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16BeToUtf8(const unsigned char* bytes, unsigned length);

}  // namespace zor::ft
