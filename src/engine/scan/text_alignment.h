#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/scan/glyph_finder.h"

namespace zor {

// Naming the glyphs of a page by a given text: the text's characters are
// aligned to the glyphs found, tolerating glyphs the text does not name
// (dust, a mark), characters without a glyph, glyphs in pieces and glyphs
// that touch, so that one fault does not shift every name after it.

// A character a text reader read: its box on the page (right and bottom exclusive),
// the character as UTF-8 and how sure the reader was (0 .. 1).
struct TReadHint {
  TRect box;
  std::string character;
  double confidence = 0;
};

struct TAlignmentOptions {
  // Optional hints; a glyph takes the symbols whose boxes mostly lie on it.
  std::vector<TReadHint> symbols;
  // Costs are in the units of a squared deviation of one shape measure.
  double skipGlyphCost = 6;  // a glyph the text does not name
  double skipCharCost = 6;   // a character with no glyph
};

// One character of the text (blanks are not characters).
struct TAlignedChar {
  std::string character;  // UTF-8, one code point
  int glyph = -1;         // the glyph it names in TTextAlignment::glyphs, or -1: none
  double cost = 0;        // how well that glyph fits the character; lower is better
  bool spaceBefore = false;  // blanks stand between it and the character before
};

struct TTextAlignment {
  // The page's glyphs in reading order, where the text asked for it merged
  // (one character in several pieces) or split (several characters in one
  // glyph; those parts are flagged cut).
  std::vector<TSegmentedGlyph> glyphs;
  std::vector<int> glyphChar;    // per glyph: the character it shows (index into chars), or -1
  std::vector<TAlignedChar> chars;
  int matched = 0;               // characters that name a glyph
};

// Aligns the text to the found glyphs (lines in reading order, then the
// text in order) by dynamic programming over glyphs and characters. Each
// step names one glyph by one character, up to three pieces by one
// character, one glyph by up to three characters (cut by SplitGlyph), or
// leaves a glyph or a character out. A step's cost compares the glyph's
// box with the character's usual shape (width, top and bottom against the
// line's base line and x-height, widths scaled to the face), adds the
// price of joining or cutting, whether a wide gap stands where the text
// has a blank, and the OCR hints (agreeing lowers the cost, disagreeing
// raises it). The widths, x-heights and ascender heights are refitted to
// the first alignment and the alignment is made once more with them.
// Newlines in the text count as blanks.
TTextAlignment AlignText(const TFoundGlyphs& found, std::string_view text,
                         const TAlignmentOptions& options = {});

}  // namespace zor
