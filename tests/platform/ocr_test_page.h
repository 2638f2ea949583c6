#pragma once
#include <string>
#include <vector>

#include "engine/core/colour_bitmap.h"
#include "engine/core/geometry.h"
#include "engine/core/mono_bitmap.h"
#include "engine/scan/text_segmentation.h"

namespace zor {

// Lines of text set in an installed font, as the OCR tests read them.
struct TestPage {
  struct Char {
    char c = 0;
    TRect cell;  // its advance across the line's text cell
    int line = 0;
  };
  MonoBitmap mono;
  std::vector<int> lineTops;  // the top of each line's text cell
  std::vector<Char> chars;    // the non-blank characters
  int cell = 0;

  // The character whose cell holds the point, or 0.
  char at(int x, int y) const;
};

// Sets the lines one below the other (1.5 cells apart) with a margin of
// two cells, in the font file given (first face).
TestPage SetLines(const std::string& fontFile, int cell, const std::vector<std::string>& lines);

// The glyphs as a perfect finder would give them: the ink pieces of the
// bitmap joined by the character cell that holds each piece's centre, in
// reading order.
std::vector<TSegmentedGlyph> GlyphsOfCharacters(const MonoBitmap& ink, const TestPage& page);

// The page as a grey scan gives it: each pixel the share of ink within
// radius 1, from paper 240 down to ink 20.
ColourBitmap GreyScan(const MonoBitmap& page);

inline const std::string kNimbusRoman = "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf";
inline const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace zor
