/*
 * Turns the ink of a page, or a loose set of spans, into connected pieces by run-length labelling
 * with union-find. Rows are scanned 64 pixels at a time into half-open runs, runs of neighbouring
 * rows are united where they touch, and the resulting sets are gathered into pieces. For a whole
 * page a second, diagonal pass over the same runs unites pieces into blobs. The joining relies on
 * runs sorted by row and then x, so spans from a caller are sorted first.
 */
#include "engine/scan/ink_pieces.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "engine/scan/disjoint_sets.h"
#include "engine/scan/wand.h"

namespace zor {
namespace {

using Word = MonoBitmap::Word;

TRect Union(const TRect& a, const TRect& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

bool RowOrder(const TInkSpan& a, const TInkSpan& b) { return a.y != b.y ? a.y < b.y : a.x1 < b.x1; }

// Joins the runs of consecutive rows that share a column (4-connected) or,
// with diagonal, that touch at a corner too. Runs are sorted by row, then x.
template <typename Unite>
void JoinRows(const std::vector<TInkSpan>& runs, bool diagonal, Unite unite) {
  // Runs are half-open, so [2, 5) above [5, 8) shares no column: 5 < 5 fails. With a reach of 1
  // the test becomes 5 < 6 and the corner counts.
  const int reach = diagonal ? 1 : 0;
  std::size_t prevStart = 0, prevEnd = 0;  // the runs of the row above the current one
  std::size_t r = 0;
  while (r < runs.size()) {
    std::size_t rowEnd = r;
    while (rowEnd < runs.size() && runs[rowEnd].y == runs[r].y) ++rowEnd;
    // A blank row between two rows of runs must break the connection, so the row numbers are
    // compared too.
    if (prevEnd > prevStart && runs[prevStart].y + 1 == runs[r].y) {
      std::size_t i = prevStart, j = r;
      while (i < prevEnd && j < rowEnd) {
        const TInkSpan& a = runs[i];
        const TInkSpan& b = runs[j];
        if (a.x1 < b.x2 + reach && b.x1 < a.x2 + reach) unite(int(i), int(j));
        // The run that ends first can touch nothing further along the other row, so a single sweep
        // over both rows finds the touching pairs.
        if (a.x2 < b.x2) ++i; else ++j;
      }
    }
    prevStart = r;
    prevEnd = rowEnd;
    r = rowEnd;
  }
}

// The 4-connected pieces of sorted runs, in the order of their first run.
std::vector<TInkPiece> Pieces(const std::vector<TInkSpan>& runs, std::vector<int>* pieceOfRun) {
  DisjointSets sets(runs.size());
  JoinRows(runs, false, [&](int a, int b) { sets.unite(a, b); });
  std::vector<TInkPiece> pieces;
  std::vector<int> index(runs.size(), -1);
  if (pieceOfRun) pieceOfRun->assign(runs.size(), -1);
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const int root = sets.find(int(r));
    const TInkSpan& s = runs[r];
    const TRect row{s.x1, s.y, s.x2, s.y + 1};
    // Runs come in sorted order, so the first one met of a set holds its topmost, leftmost pixel,
    // which becomes the seed.
    if (index[root] < 0) {
      index[root] = int(pieces.size());
      TInkPiece p;
      p.box = row;
      p.seed = {s.x1, s.y};
      pieces.push_back(std::move(p));
    }
    TInkPiece& p = pieces[std::size_t(index[root])];
    p.spans.push_back(s);
    p.pixels += s.x2 - s.x1;
    p.box = Union(p.box, row);
    if (pieceOfRun) (*pieceOfRun)[r] = index[root];
  }
  return pieces;
}

}  // namespace

void AppendRowRuns(const MonoBitmap& page, int y, std::vector<TInkSpan>& out) {
  const Word* r = page.row(y);
  const int words = page.wordsPerRow();
  const int width = page.width();
  int x = 0;
  while (x < width) {
    int k = x >> 6;
    // Masks off the columns before x: for x = 70 this is word 1 with its low 6 bits cleared.
    Word w = r[k] & (~Word(0) << (x & 63));
    while (w == 0) {
      if (++k >= words) return;
      w = r[k];
    }
    const int start = k * 64 + std::countr_zero(w);
    // Padding bits are white, so the complement always ends the run in the row.
    w = ~r[k] & (~Word(0) << (start & 63));
    // Stands when the ink runs on to the end of the last word. Otherwise a run may cross words:
    // ink in columns 60 to 69 gives start 60 and, from bit 6 of the next word, end 70.
    int end = width;
    while (w == 0) {
      if (++k >= words) break;
      w = ~r[k];
    }
    if (k < words) end = std::min(width, k * 64 + std::countr_zero(w));
    out.push_back({y, start, end});
    x = end;
  }
}

TInkBlobs FindInkBlobs(const MonoBitmap& page) {
  std::vector<TInkSpan> runs;
  for (int y = 0; y < page.height(); ++y) AppendRowRuns(page, y, runs);
  std::vector<int> pieceOfRun;
  TInkBlobs out;
  out.pieces = Pieces(runs, &pieceOfRun);
  DisjointSets blobs(out.pieces.size());
  // The callback receives run indices, which pieceOfRun turns into pieces. Runs already in one
  // piece meet again here, which changes nothing.
  JoinRows(runs, true, [&](int a, int b) { blobs.unite(pieceOfRun[a], pieceOfRun[b]); });
  std::vector<int> index(out.pieces.size(), -1);
  for (std::size_t p = 0; p < out.pieces.size(); ++p) {
    const int root = blobs.find(int(p));
    if (index[root] < 0) {
      index[root] = int(out.blobs.size());
      out.blobs.emplace_back();
      out.blobBoxes.push_back(out.pieces[p].box);
    }
    const int b = index[root];
    out.pieces[p].blob = b;
    out.blobs[std::size_t(b)].push_back(int(p));
    out.blobBoxes[std::size_t(b)] = Union(out.blobBoxes[std::size_t(b)], out.pieces[p].box);
  }
  return out;
}

std::vector<TInkPiece> PiecesOfSpans(std::span<const TInkSpan> spans) {
  std::vector<TInkSpan> runs(spans.begin(), spans.end());
  std::sort(runs.begin(), runs.end(), RowOrder);
  std::vector<TInkPiece> pieces = Pieces(runs, nullptr);
  // Stable, so that pieces of equal size keep the order of their first run.
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const TInkPiece& a, const TInkPiece& b) { return a.pixels > b.pixels; });
  return pieces;
}

TSegmentedGlyph GlyphFromSpans(std::vector<TInkSpan> spans, int line) {
  TSegmentedGlyph g;
  g.line = line;
  std::sort(spans.begin(), spans.end(), RowOrder);
  for (const TInkPiece& p : PiecesOfSpans(spans)) g.seeds.push_back(p.seed);
  bool first = true;
  for (const TInkSpan& s : spans) {
    const TRect row{s.x1, s.y, s.x2, s.y + 1};
    // The first row replaces the box instead of being united with its initial value, which is no
    // part of the glyph.
    g.box = first ? row : Union(g.box, row);
    first = false;
    g.pixels += s.x2 - s.x1;
  }
  // Moved only now, because the seeds, box and pixel count above are read from the spans.
  g.spans = std::move(spans);
  return g;
}

TRegion GlyphRegion(const TSegmentedGlyph& glyph) {
  std::vector<TSpan> spans;
  spans.reserve(glyph.spans.size());
  for (const TInkSpan& s : glyph.spans) spans.push_back({s.y, s.x1, s.x2});
  return SpansToRegion(spans);
}

}  // namespace zor
