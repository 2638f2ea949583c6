#pragma once
#include <vector>

#include "engine/core/mono_bitmap.h"
#include "engine/scan/text_lines.h"
#include "engine/scan/text_segmentation.h"

namespace zor {

// Automatic marking, built from ink pieces rather than single 4-connected
// components: after a grey page is made black and white, the strokes of a
// letter often meet only at a corner or break at a thin hairline, dots and
// accents stand apart, and raised marks float above the letters.

struct TGlyphFinderOptions {
  // A blob is dropped as dust when its longer side times this is below the
  // page's typical height (the upper quartile of the blob heights).
  int speckRatio = 12;
  // Blobs at least this fraction of the typical height tall are letters
  // that find the lines; smaller ones are marks that join a line after.
  double bodyHeight = 0.5;
  // Letters of one line lie at most this many typical heights apart.
  double lineGap = 3.0;
  // Pieces sharing most of their columns, one above the other with at most
  // this many x-heights between them in some column, are one glyph broken
  // at a thin stroke.
  double brokenGap = 0.12;
};

struct TFoundGlyphs {
  // Line by line from the top (lines at one height from the left), left to
  // right within a line. seeds hold one pixel of every 4-connected piece,
  // so that clicking each seed (adding) selects the whole glyph.
  std::vector<TSegmentedGlyph> glyphs;
  // glyphs[k].line indexes this list; each line lists its glyphs' range.
  std::vector<TTextLine> lines;
};

// The glyphs of a monochrome page:
// - pieces touching at a corner (8-connected) are one glyph;
// - lines are found by the letters that share a base-line band (see
//   ChainLines), each with its base line and x-height;
// - smaller marks join the line where their height above the base line is
//   usual for a mark (full stop, comma and hyphen near the base line;
//   quotes, apostrophes, dots and accents about a capital's height), or the
//   line whose letter they stand on; marks far from every line (a line of
//   dashes) form lines of their own;
// - within a line, a small mark standing over a letter joins it (the dot
//   of i and j, accents, the upper dot of a colon), a mark on the base line
//   under a shape that ends above it joins that shape (! and ?), the two
//   ticks of a double quote join, and pieces of one broken stroke join
//   (see brokenGap).
// Glyphs that touch stay one glyph; SplitGlyph cuts them when the text
// says how many characters they hold.
TFoundGlyphs FindGlyphs(const MonoBitmap& page, const TGlyphFinderOptions& options = {});

}  // namespace zor
