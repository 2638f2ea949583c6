/*
 * Cuts one glyph into a requested number of parts along vertical columns. The glyph's spans are
 * painted into a grid, which is reduced to two per-column tables: a running count of inked columns
 * and the ink crossing each possible cut. A dynamic programme over those tables picks the cheapest
 * set of cuts, and the spans are then clipped at the chosen columns to build the parts. The tables
 * do not depend on the number of parts, so one measurement can serve several searches.
 */
#include "engine/scan/glyph_split.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "engine/scan/ink_pieces.h"

namespace zor {
namespace {

// Trades position against ink: a cut half a part from its expected column costs 4 * 0.25 = 1, as
// much as crossing one stroke width of ink.
constexpr double kPlaceWeight = 4.0;

// The glyph's ink as a grid over its box.
struct Grid {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<unsigned char> ink;
  // Outside the grid counts as paper, so the crossing count can probe the rows above the first and
  // below the last.
  bool at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    return ink[std::size_t(y) * std::size_t(width) + std::size_t(x)] != 0;
  }
};

Grid MakeGrid(const TSegmentedGlyph& g) {
  Grid grid;
  grid.left = g.box.Left;
  grid.top = g.box.Top;
  grid.width = std::max(0, g.box.Right - g.box.Left);
  grid.height = std::max(0, g.box.Bottom - g.box.Top);
  grid.ink.assign(std::size_t(grid.width) * std::size_t(grid.height), 0);
  // Spans must lie inside the glyph's box, because these writes have no bounds check.
  for (const TInkSpan& s : g.spans)
    for (int x = s.x1; x < s.x2; ++x)
      grid.ink[std::size_t(s.y - grid.top) * std::size_t(grid.width) + std::size_t(x - grid.left)] = 1;
  return grid;
}

// The typical stroke width: the median length of the glyph's ink runs.
double StrokeWidth(const TSegmentedGlyph& g) {
  std::vector<int> lengths;
  for (const TInkSpan& s : g.spans) lengths.push_back(s.x2 - s.x1);
  if (lengths.empty()) return 1;
  std::nth_element(lengths.begin(), lengths.begin() + std::ptrdiff_t(lengths.size() / 2), lengths.end());
  // For an even count this is the upper middle: 2, 3, 4, 9 gives 4. It is at least 1, as it is
  // used as a divisor.
  return std::max(1, lengths[lengths.size() / 2]);
}

}  // namespace

TGlyphColumns MeasureGlyphColumns(const TSegmentedGlyph& glyph) {
  TGlyphColumns out;
  const Grid grid = MakeGrid(glyph);
  const int w = grid.width;
  out.left = grid.left;
  // Running count with one extra entry, so the difference of two entries is the number of inked
  // columns between them: ink, blank, ink gives 0, 1, 1, 2.
  out.inkedBefore.assign(std::size_t(w) + 1, 0);
  for (int x = 0; x < w; ++x) {
    bool any = false;
    for (int y = 0; y < grid.height && !any; ++y) any = grid.at(x, y);
    out.inkedBefore[std::size_t(x) + 1] = out.inkedBefore[std::size_t(x)] + (any ? 1 : 0);
  }
  out.crossing.assign(std::size_t(w) + 1, 0);
  const double stroke = StrokeWidth(glyph);
  for (int c = 1; c < w; ++c) {
    int n = 0;
    for (int y = 0; y < grid.height; ++y)
      if (grid.at(c - 1, y) && (grid.at(c, y - 1) || grid.at(c, y) || grid.at(c, y + 1))) ++n;
    out.crossing[std::size_t(c)] = n / stroke;
  }
  return out;
}

TGlyphCuts FindGlyphCuts(const TSegmentedGlyph& glyph, int parts, std::span<const double> expectedWidths) {
  return FindGlyphCuts(MeasureGlyphColumns(glyph), parts, expectedWidths);
}

TGlyphCuts FindGlyphCuts(const TGlyphColumns& columns, int parts, std::span<const double> expectedWidths) {
  TGlyphCuts out;
  const int w = int(columns.crossing.size()) - 1;
  if (parts <= 1) {
    out.possible = parts == 1;
    return out;
  }
  const std::vector<int>& inkColumns = columns.inkedBefore;
  const std::vector<double>& crossing = columns.crossing;
  if (w <= 0 || inkColumns[std::size_t(w)] < parts) return out;

  std::vector<double> share(std::size_t(parts), 1.0);
  // A list of any other length is ignored and the parts count as equal. The floor keeps the total
  // above zero and the expected cuts ascending.
  if (expectedWidths.size() == std::size_t(parts))
    for (int k = 0; k < parts; ++k) share[std::size_t(k)] = std::max(1e-3, expectedWidths[std::size_t(k)]);
  double total = 0;
  for (double s : share) total += s;
  std::vector<double> expected(std::size_t(parts), 0.0);  // expected cut k (1 .. parts-1), columns from the left
  double run = 0;
  for (int k = 1; k < parts; ++k) {
    run += share[std::size_t(k - 1)];
    // With w = 30 and widths 1 and 2, the cut is expected at column 10.
    expected[std::size_t(k)] = w * run / total;
  }
  const double partWidth = double(w) / parts;

  // Best cuts by dynamic programming over the cut index and its column:
  // each part holds at least one inked column.
  constexpr double kNone = std::numeric_limits<double>::infinity();
  // cost[k][c] is the least cost of k cuts with the last at column c, and from[k][c] is the column
  // of the cut before it. The left edge acts as cut 0.
  std::vector<std::vector<double>> cost(std::size_t(parts), std::vector<double>(std::size_t(w) + 1, kNone));
  std::vector<std::vector<int>> from(std::size_t(parts), std::vector<int>(std::size_t(w) + 1, -1));
  cost[0][0] = 0;
  for (int k = 1; k < parts; ++k)
    for (int c = 1; c < w; ++c) {
      const double d = (c - expected[std::size_t(k)]) / partWidth;
      // Can leave no cut at all, even with enough inked columns; the result then stays not
      // possible.
      if (std::abs(d) > 0.5) continue;
      const double here = crossing[std::size_t(c)] + kPlaceWeight * d * d;
      for (int p = 0; p < c; ++p) {
        if (cost[std::size_t(k - 1)][std::size_t(p)] == kNone) continue;
        if (inkColumns[std::size_t(c)] - inkColumns[std::size_t(p)] == 0) continue;
        const double v = cost[std::size_t(k - 1)][std::size_t(p)] + here;
        if (v < cost[std::size_t(k)][std::size_t(c)]) {
          cost[std::size_t(k)][std::size_t(c)] = v;
          from[std::size_t(k)][std::size_t(c)] = p;
        }
      }
    }
  int bestColumn = -1;
  double best = kNone;
  for (int c = 1; c < w; ++c) {
    const double v = cost[std::size_t(parts - 1)][std::size_t(c)];
    // The last part, from c to the right edge, must hold ink too.
    if (v == kNone || inkColumns[std::size_t(w)] - inkColumns[std::size_t(c)] == 0) continue;
    if (v < best) {
      best = v;
      bestColumn = c;
    }
  }
  if (bestColumn < 0) return out;
  out.possible = true;
  out.cost = best;
  out.columns.assign(std::size_t(parts - 1), 0);
  // Walks back from the last cut through its predecessors, turning box columns into page columns.
  for (int k = parts - 1, c = bestColumn; k >= 1; --k) {
    out.columns[std::size_t(k - 1)] = columns.left + c;
    c = from[std::size_t(k)][std::size_t(c)];
  }
  return out;
}

std::vector<TSegmentedGlyph> SplitGlyph(const TSegmentedGlyph& glyph, int parts,
                                        std::span<const double> expectedWidths) {
  const TGlyphCuts cuts = FindGlyphCuts(glyph, parts, expectedWidths);
  if (parts <= 1 || !cuts.possible) return {glyph};
  std::vector<int> edges;
  edges.push_back(glyph.box.Left);
  edges.insert(edges.end(), cuts.columns.begin(), cuts.columns.end());
  edges.push_back(glyph.box.Right);
  std::vector<TSegmentedGlyph> out;
  for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
    std::vector<TInkSpan> spans;
    for (const TInkSpan& s : glyph.spans) {
      // Neighbouring parts share an edge and ranges are half-open, so no pixel is lost or doubled:
      // a span 4 to 12 cut at 9 gives 4 to 9 and 9 to 12.
      const int a = std::max(s.x1, edges[k]), b = std::min(s.x2, edges[k + 1]);
      if (a < b) spans.push_back({s.y, a, b});
    }
    TSegmentedGlyph part = GlyphFromSpans(std::move(spans), glyph.line);
    part.cut = true;
    out.push_back(std::move(part));
  }
  return out;
}

}  // namespace zor
