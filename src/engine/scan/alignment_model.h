#pragma once
#include <limits>
#include <cstdint>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scan/char_shapes.h"
#include "engine/scan/glyph_finder.h"
#include "engine/scan/glyph_split.h"
#include "engine/scan/text_alignment.h"

namespace zor {

// The costs of the steps of AlignText: how well a run of glyphs shows a
// run of characters, with the fit of the face (width, x-height, ascender
// and descender) that makes the usual shapes comparable with this page.

struct TTextChar {
  std::string character;
  const TCharShape* shape = nullptr;  // null: a character the shape table does not know
  bool spaceBefore = false;
};

// The text's characters, blanks (space, tab, line breaks, no-break space)
// left out and noted on the character after them.
std::vector<TTextChar> TextChars(std::string_view text);

// One step of an alignment: glyphs [glyph, glyph + glyphs) name characters
// [character, character + characters); glyphs == 0 or characters == 0 is a
// glyph or a character left out.
struct TAlignStep {
  int glyph = 0, glyphs = 0;
  int character = 0, characters = 0;
  double cost = 0;
};

class AlignmentModel {
 public:
  struct CutCost {
    bool possible = false;
    double cost = 0;
  };

  AlignmentModel(const TFoundGlyphs& found, const std::vector<TTextChar>& chars,
                 const TAlignmentOptions& options);

  int glyphCount() const { return int(glyphs_.size()); }
  int charCount() const { return int(chars_.size()); }
  double skipGlyphCost(int glyph) const;
  double skipCharCost() const { return options_.skipCharCost; }
  // Cost of glyphs [i, i + g) naming characters [j, j + c) (g or c is 1),
  // including the blank-or-not test at their start; infinite when the
  // glyphs cross a line or a glyph cannot be cut so. Once the cost is
  // surely above bound, infinite without measuring the rest.
  double stepCost(int i, int g, int j, int c,
                  double bound = std::numeric_limits<double>::infinity()) const;
  // What cutting a glyph for characters [j, j + c) costs (see FindGlyphCuts).
  CutCost cuts(int glyph, int j, int c) const;
  std::vector<double> expectedWidths(int j, int c) const;

  // Fits the face to the steps of an alignment (see AlignText).
  void refit(const std::vector<TAlignStep>& steps);

 private:
  struct Features {
    double width = 0, top = 0, bottom = 0;  // x-heights; top and bottom above the base line
    double xHeight = 1;                      // pixels
  };
  Features features(const TRect& box, int line) const;
  double shapeCost(const Features& f, int line, int j, int c) const;
  double hintCost(int i, int g, int j, int c) const;
  double gapCost(int i, int j) const;
  double expectedTop(const TCharShape& s) const;
  double expectedBottom(const TCharShape& s) const;
  void prepareChars();

  // Per character, for the current fit of the face: its expected measures
  // and the variances they are compared with (before a pixel's noise).
  struct Expected {
    bool known = false;
    double width = 0, top = 0, bottom = 0;
    double widthVariance = 0, topVariance = 0, bottomVariance = 0;
  };

  const std::vector<TSegmentedGlyph>& glyphs_;
  const std::vector<TTextLine>& lines_;
  const std::vector<TTextChar>& chars_;
  const TAlignmentOptions& options_;
  std::vector<double> xHeightFix_;   // per line, times the line's x-height
  std::vector<double> widthScale_;   // per line: this face's widths over the usual ones
  std::vector<double> wordGap_;      // per line: gaps wider than this (x-heights) are blanks
  std::vector<int> inkGap_;          // per glyph: white between the glyph before (same line) and it
  double ascender_ = 1, descender_ = 1;  // this face's over the usual, above x-height and below base line
  std::vector<std::vector<int>> symbolsOf_;  // per glyph: OCR symbols lying on it, left to right
  std::vector<Expected> expected_;
  mutable std::unordered_map<std::uint64_t, CutCost> cutCache_;  // by glyph, character, count
  mutable std::unordered_map<int, TGlyphColumns> columnCache_;
};

}  // namespace zor
