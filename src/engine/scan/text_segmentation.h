#pragma once
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/mono_bitmap.h"

namespace zor {

// Automatic marking: splits the ink of a monochrome page into characters in
// reading order, so that a line of known text can be named glyph by glyph
// without clicking each one. SegmentCharacters takes 4-connected components
// as they are; FindGlyphs (glyph_finder.h) builds glyphs from ink pieces and
// AlignText (text_alignment.h) names them by a text that need not match
// their count.

// Pixels x1 .. x2 - 1 of row y.
struct TInkSpan {
  int y = 0;
  int x1 = 0;
  int x2 = 0;
  friend bool operator==(const TInkSpan&, const TInkSpan&) = default;
};

// One character: the union of one or more 4-connected ink components.
struct TSegmentedGlyph {
  TRect box;                   // right and bottom exclusive
  std::vector<TPoint> seeds;   // one black pixel of each component, the largest first
  std::vector<TInkSpan> spans; // every ink run of the character, by row, then by x
  int line = 0;                // text line, 0 = top line
  long long pixels = 0;        // ink pixel count
  // Cut from a larger 4-connected piece (glyphs that touch, split apart):
  // clicking a seed would select more than this glyph, so it is selected
  // by its spans (GlyphRegion in ink_pieces.h).
  bool cut = false;
};

struct TSegmentationOptions {
  // A component is dropped as dust when its longer side times this is below
  // the character height.
  int speckRatio = 12;
  // A small component (height at most this fraction of the character height)
  // standing above another one within its columns joins it, as the dot of
  // an "i" or "j" joins its stem ...
  double dotMaxHeight = 0.45;
  // ... when the gap between them is at most this fraction of the character height.
  double dotMaxGap = 0.6;
};

// The characters of the page, line by line from the top, left to right
// within a line. Lines are told apart by vertical overlap of the
// characters' boxes; small marks (dots, commas) go to the line they overlap.
// "Character height" below is the typical height of the page's
// characters: the upper quartile of the heights of the components at least
// 3 pixels high or wide, so that dots, commas and dust do not shrink it.
std::vector<TSegmentedGlyph> SegmentCharacters(const MonoBitmap& page,
                                               const TSegmentationOptions& options = {});

// The 4-connected ink components of the page, each as a glyph of its own
// (seed, spans, box; line 0), in the order of their first run (top to
// bottom, then left to right).
std::vector<TSegmentedGlyph> InkComponents(const MonoBitmap& page);

}  // namespace zor
