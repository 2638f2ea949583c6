#pragma once
#include <vector>

#include "engine/core/geometry.h"

namespace zor {

// Text lines of a page, found from the boxes of its ink blobs: by the band
// between base line and x-height that the letters of one line share, not by
// any box overlap, so marks above or below the letters (quotes, accents,
// commas) cannot start a line of their own or bridge two lines.

// A text line's geometry.
struct TTextLine {
  TRect box;             // of its glyphs, right and bottom exclusive
  double baseline = 0;   // y of the base line (the exclusive bottom of letters) at x = 0
  double slope = 0;      // change of the base line's y per pixel of x
  double xHeight = 0;    // height of letters without ascenders (x, o, n), pixels
  // False when the letters were all of about one height, so the x-height
  // is a guess from their height (see MeasureLine).
  bool xHeightFromLetters = false;
  int firstGlyph = 0;    // its glyphs in the page's glyph list
  int glyphCount = 0;
  double BaselineAt(double x) const { return baseline + slope * x; }
};

// The base line and x-height of boxes thought to be one line. Letters that
// sit on the base line fix both: the base line is fitted through their
// bottoms (so a slight turn of the page is followed), the x-height is the
// typical height of the shorter ones. When every letter reaches about the
// same height (capitals, digits, or x-height letters alone) the x-height is
// guessed as capitalRatio of that height. Boxes that are empty are ignored.
TTextLine MeasureLine(const std::vector<TRect>& boxes, double capitalRatio = 0.68);

// Clusters of boxes that form lines. Boxes flagged body (letter-sized ink)
// join when they overlap vertically by at least half the shorter and two
// fifths of the taller one, and lie at most maxGap pixels apart across; a
// letter can so never chain two lines together, and a box much taller than
// a line (a brace over two lines, a picture) stays out of them. Each
// cluster lists indices into boxes, ascending; clusters come in no
// particular order.
std::vector<std::vector<int>> ChainLines(const std::vector<TRect>& boxes,
                                         const std::vector<bool>& body, double maxGap);

}  // namespace zor
