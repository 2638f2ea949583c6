#pragma once
#include <span>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/mono_bitmap.h"
#include "engine/scan/region.h"
#include "engine/scan/text_segmentation.h"

namespace zor {

// The ink of a page as pieces: 4-connected components (what one wand click
// selects) gathered into 8-connected blobs, since after binarisation the
// strokes of one glyph often meet only at a corner.

// Appends the maximal ink runs of row y of the page, left to right.
void AppendRowRuns(const MonoBitmap& page, int y, std::vector<TInkSpan>& out);

// One 4-connected component.
struct TInkPiece {
  TRect box;                    // right and bottom exclusive
  TPoint seed;                  // its first black pixel (top row, leftmost)
  std::vector<TInkSpan> spans;  // by row, then by x
  long long pixels = 0;
  int blob = 0;                 // the 8-connected blob holding it
};

struct TInkBlobs {
  std::vector<TInkPiece> pieces;           // in the order of their first run
  std::vector<std::vector<int>> blobs;     // the pieces of each blob, in that order
  std::vector<TRect> blobBoxes;            // right and bottom exclusive
};

// The 4-connected pieces of the page and the 8-connected blobs they form
// (pieces whose runs touch at a corner of two rows belong to one blob).
TInkBlobs FindInkBlobs(const MonoBitmap& page);

// The 4-connected pieces of a set of spans (which may be any part of a
// page, e.g. half of a glyph cut at a column), largest first; ties by
// their first run. Spans must be disjoint.
std::vector<TInkPiece> PiecesOfSpans(std::span<const TInkSpan> spans);

// Builds a glyph from spans: box, pixel count, spans sorted by row then x,
// and one seed per 4-connected piece, the largest first.
TSegmentedGlyph GlyphFromSpans(std::vector<TInkSpan> spans, int line);

// The pixels of a glyph as a region: what clicking all its seeds selects
// when the glyph is whole, and exactly its own ink when it was cut from a
// larger piece.
TRegion GlyphRegion(const TSegmentedGlyph& glyph);

}  // namespace zor
