#pragma once
#include <span>
#include <vector>

#include "engine/scan/text_segmentation.h"

namespace zor {

// Glyphs that touch on the page (v i, r g after binarisation) are one piece
// of ink; when the text says it holds several characters it is cut apart
// at the columns where the least ink crosses, near where the characters'
// widths put the boundaries.

struct TGlyphCuts {
  // Cut columns, ascending: part k holds the ink of columns
  // [columns[k-1], columns[k]) (the glyph's left and right edge at the ends).
  std::vector<int> columns;
  // Crossing ink at the cuts in stroke widths, plus the squared distance of
  // each cut from its expected column in part widths, times 4. Lower is a
  // cleaner cut; 0 for a glyph that is not cut.
  double cost = 0;
  bool possible = false;  // false when the glyph has fewer inked columns than parts
};

// What cutting needs of a glyph, measured once: per column of its box
// whether it holds ink, and the ink crossing the cut before each column
// in stroke widths (see FindGlyphCuts).
struct TGlyphColumns {
  int left = 0;
  std::vector<int> inkedBefore;  // inked columns left of each column, and in all at the end
  std::vector<double> crossing;  // [c]: crossing between columns c-1 and c
};
TGlyphColumns MeasureGlyphColumns(const TSegmentedGlyph& glyph);
TGlyphCuts FindGlyphCuts(const TGlyphColumns& columns, int parts, std::span<const double> expectedWidths = {});

// Where to cut a glyph into parts. expectedWidths (one per part, in any
// unit; empty means equal) place the expected boundaries across the
// glyph's box; each cut lies within half a part of its expected place.
// The ink crossing a cut between columns c-1 and c counts the rows where
// column c-1 is black and column c is black in that row or the row above
// or below, so glyphs touching only at a corner cut for 1.
TGlyphCuts FindGlyphCuts(const TSegmentedGlyph& glyph, int parts, std::span<const double> expectedWidths = {});

// The glyph cut into parts at FindGlyphCuts' columns, left to right. Each
// part keeps the line, has its own spans, box and pixel count, one seed
// per 4-connected piece of the part, and is flagged cut (its seeds would
// select the whole touching ink). One part, or a cut that is not possible,
// gives the glyph unchanged.
std::vector<TSegmentedGlyph> SplitGlyph(const TSegmentedGlyph& glyph, int parts,
                                        std::span<const double> expectedWidths = {});

}  // namespace zor
