#include "engine/scan/text_segmentation.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>

#include "engine/scan/disjoint_sets.h"
#include "engine/scan/ink_pieces.h"

namespace zor {
namespace {

int BoxWidth(const TRect& r) { return r.Right - r.Left; }
int BoxHeight(const TRect& r) { return r.Bottom - r.Top; }

TRect Union(const TRect& a, const TRect& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

int HorizontalOverlap(const TRect& a, const TRect& b) {
  return std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
}
int VerticalOverlap(const TRect& a, const TRect& b) {
  return std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
}

// The typical height of a character: the upper quartile of the component
// heights, so that dots, commas and dust (a large share of the components of
// a line of text) do not pull it down.
double TypicalHeight(const std::vector<TSegmentedGlyph>& comps) {
  std::vector<int> heights;
  for (const auto& c : comps)
    if (std::max(BoxWidth(c.box), BoxHeight(c.box)) >= 3) heights.push_back(BoxHeight(c.box));
  if (heights.empty())
    for (const auto& c : comps) heights.push_back(BoxHeight(c.box));
  if (heights.empty()) return 0;
  std::sort(heights.begin(), heights.end());
  return heights[heights.size() * 3 / 4];
}

}  // namespace

std::vector<TSegmentedGlyph> InkComponents(const MonoBitmap& page) {
  std::vector<TInkSpan> runs;
  std::vector<std::size_t> rowStart(std::size_t(page.height()) + 1, 0);
  for (int y = 0; y < page.height(); ++y) {
    rowStart[y] = runs.size();
    AppendRowRuns(page, y, runs);
  }
  rowStart[page.height()] = runs.size();

  DisjointSets sets(runs.size());
  for (int y = 1; y < page.height(); ++y) {
    std::size_t i = rowStart[y - 1], j = rowStart[y];
    const std::size_t iEnd = rowStart[y], jEnd = rowStart[y + 1];
    while (i < iEnd && j < jEnd) {
      const TInkSpan& a = runs[i];
      const TInkSpan& b = runs[j];
      if (a.x1 < b.x2 && b.x1 < a.x2) sets.unite(int(i), int(j));
      if (a.x2 < b.x2) ++i; else ++j;
    }
  }

  std::vector<TSegmentedGlyph> comps;
  std::vector<int> index(runs.size(), -1);
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const int root = sets.find(int(r));
    if (index[root] < 0) {
      index[root] = int(comps.size());
      TSegmentedGlyph g;
      g.box = {runs[r].x1, runs[r].y, runs[r].x2, runs[r].y + 1};
      g.seeds.push_back({runs[r].x1, runs[r].y});
      comps.push_back(std::move(g));
    }
    TSegmentedGlyph& g = comps[index[root]];
    const TInkSpan& s = runs[r];
    g.spans.push_back(s);
    g.pixels += s.x2 - s.x1;
    g.box = Union(g.box, {s.x1, s.y, s.x2, s.y + 1});
  }
  return comps;
}

std::vector<TSegmentedGlyph> SegmentCharacters(const MonoBitmap& page,
                                               const TSegmentationOptions& options) {
  std::vector<TSegmentedGlyph> comps = InkComponents(page);
  if (comps.empty()) return {};
  const double median = TypicalHeight(comps);  // the scale of every threshold below
  const std::size_t n = comps.size();

  std::vector<bool> speck(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const int longer = std::max(BoxWidth(comps[i].box), BoxHeight(comps[i].box));
    speck[i] = double(longer) * options.speckRatio < median;
  }

  // Small marks standing above another component join it (dots of "i", "j",
  // the upper dot of a colon), unless they sit on the base line of a
  // neighbour, or hang from it as a comma does: then they are punctuation of
  // their own line. A mark on the base line right under a shape that ends
  // above the base line is the dot of "!" or "?".
  DisjointSets sets(n);
  const double dotHeight = options.dotMaxHeight * median;
  const double maxGap = options.dotMaxGap * median;
  const double baseTolerance = 0.15 * median;
  for (std::size_t s = 0; s < n; ++s) {
    if (speck[s] || BoxHeight(comps[s].box) > dotHeight) continue;
    const TRect& sb = comps[s].box;
    bool onBaseline = false;
    for (std::size_t k = 0; k < n && !onBaseline; ++k) {
      if (k == s || speck[k] || BoxHeight(comps[k].box) <= dotHeight) continue;
      const TRect& kb = comps[k].box;
      const int hGap = std::max(kb.Left - sb.Right, sb.Left - kb.Right);
      const bool beside = VerticalOverlap(sb, kb) > 0 && hGap >= 0 && hGap <= 1.5 * median;
      // Sitting on the neighbour's base line, or from its lower half down
      // past it (a comma, the tail of a semicolon).
      const bool sits = std::abs(kb.Bottom - sb.Bottom) <= baseTolerance;
      const bool hangs = sb.Bottom > kb.Bottom && 2 * sb.Top >= kb.Top + kb.Bottom;
      onBaseline = beside && (sits || hangs);
    }
    if (onBaseline) {
      // The dot of "!" or "?": the nearest shape above within its columns
      // that stops short of the base line.
      int host = -1;
      int bestGap = 0;
      for (std::size_t h = 0; h < n; ++h) {
        if (h == s || speck[h] || BoxHeight(comps[h].box) <= dotHeight) continue;
        const TRect& hb = comps[h].box;
        if (2 * HorizontalOverlap(sb, hb) < BoxWidth(sb)) continue;
        if (hb.Bottom > sb.Top || hb.Bottom > sb.Bottom - baseTolerance) continue;
        const int gap = sb.Top - hb.Bottom;
        if (gap > maxGap) continue;
        if (host < 0 || gap < bestGap) {
          host = int(h);
          bestGap = gap;
        }
      }
      if (host >= 0) sets.unite(int(s), host);
      continue;
    }
    int host = -1;
    int bestGap = 0, bestOverlap = 0;
    for (std::size_t h = 0; h < n; ++h) {
      if (h == s || speck[h]) continue;
      const TRect& hb = comps[h].box;
      const int overlap = HorizontalOverlap(sb, hb);
      if (overlap <= 0) continue;
      // Mostly above the host's top.
      if (2 * hb.Top <= sb.Top + sb.Bottom - 1) continue;
      const int gap = std::max(0, hb.Top - sb.Bottom);
      if (gap > maxGap) continue;
      if (host < 0 || gap < bestGap || (gap == bestGap && overlap > bestOverlap)) {
        host = int(h);
        bestGap = gap;
        bestOverlap = overlap;
      }
    }
    if (host >= 0) sets.unite(int(s), host);
  }

  std::vector<TSegmentedGlyph> glyphs;
  std::vector<int> groupOf(n, -1);
  std::vector<std::vector<std::pair<long long, TPoint>>> seeds;
  for (std::size_t i = 0; i < n; ++i) {
    if (speck[i]) continue;
    const int root = sets.find(int(i));
    if (groupOf[root] < 0) {
      groupOf[root] = int(glyphs.size());
      TSegmentedGlyph g;
      g.box = comps[i].box;
      glyphs.push_back(std::move(g));
      seeds.emplace_back();
    }
    const int gi = groupOf[root];
    TSegmentedGlyph& g = glyphs[gi];
    g.box = Union(g.box, comps[i].box);
    g.pixels += comps[i].pixels;
    g.spans.insert(g.spans.end(), comps[i].spans.begin(), comps[i].spans.end());
    seeds[gi].push_back({comps[i].pixels, comps[i].seeds.front()});
  }
  for (std::size_t gi = 0; gi < glyphs.size(); ++gi) {
    auto& g = glyphs[gi];
    std::sort(g.spans.begin(), g.spans.end(), [](const TInkSpan& a, const TInkSpan& b) {
      return a.y != b.y ? a.y < b.y : a.x1 < b.x1;
    });
    std::stable_sort(seeds[gi].begin(), seeds[gi].end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& s : seeds[gi]) g.seeds.push_back(s.second);
  }

  // Lines: the full-height characters found them, top to bottom; a character
  // whose vertical centre falls into a line's band belongs to it. Small marks
  // then join the line they overlap most, or the nearest.
  struct Line {
    int top, bottom;
    double centreSum = 0;
    int count = 0;
  };
  std::vector<Line> lines;
  std::vector<int> order(glyphs.size());
  std::iota(order.begin(), order.end(), 0);
  auto centreY2 = [&](int g) { return glyphs[g].box.Top + glyphs[g].box.Bottom; };  // twice the centre
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return centreY2(a) < centreY2(b); });
  const double bigHeight = 0.5 * median;
  std::vector<int> lineOf(glyphs.size(), -1);
  auto join = [&](int g, int l) {
    lineOf[g] = l;
    Line& line = lines[l];
    line.top = std::min(line.top, glyphs[g].box.Top);
    line.bottom = std::max(line.bottom, glyphs[g].box.Bottom);
    line.centreSum += centreY2(g) / 2.0;
    ++line.count;
  };
  for (int g : order) {
    if (BoxHeight(glyphs[g].box) < bigHeight) continue;
    const double cy = centreY2(g) / 2.0;
    int best = -1;
    double bestDist = 0;
    for (std::size_t l = 0; l < lines.size(); ++l) {
      if (cy < lines[l].top || cy >= lines[l].bottom) continue;
      const double d = std::abs(cy - lines[l].centreSum / lines[l].count);
      if (best < 0 || d < bestDist) {
        best = int(l);
        bestDist = d;
      }
    }
    if (best < 0) {
      lines.push_back({glyphs[g].box.Top, glyphs[g].box.Bottom});
      best = int(lines.size()) - 1;
    }
    join(g, best);
  }
  // Marks far from every line (a line of dashes or dots alone) make a line
  // of their own, which the marks after them in it then join.
  for (int g : order) {
    if (lineOf[g] >= 0) continue;
    const TRect& b = glyphs[g].box;
    int best = -1;
    double bestScore = 0;
    for (std::size_t l = 0; l < lines.size(); ++l) {
      const int overlap = std::min(b.Bottom, lines[l].bottom) - std::max(b.Top, lines[l].top);
      // Overlap counts positively, distance negatively.
      const double score = overlap > 0 ? overlap : double(overlap) - 0.5;
      if (score < -0.5 * median) continue;
      if (best < 0 || score > bestScore) {
        best = int(l);
        bestScore = score;
      }
    }
    if (best < 0) {
      lines.push_back({b.Top, b.Bottom});
      best = int(lines.size()) - 1;
    }
    join(g, best);
  }

  std::vector<int> lineRank(lines.size());
  {
    std::vector<int> byCentre(lines.size());
    std::iota(byCentre.begin(), byCentre.end(), 0);
    std::stable_sort(byCentre.begin(), byCentre.end(), [&](int a, int b) {
      return lines[a].centreSum / lines[a].count < lines[b].centreSum / lines[b].count;
    });
    for (std::size_t r = 0; r < byCentre.size(); ++r) lineRank[byCentre[r]] = int(r);
  }
  for (std::size_t g = 0; g < glyphs.size(); ++g) glyphs[g].line = lineRank[lineOf[g]];
  std::stable_sort(glyphs.begin(), glyphs.end(), [](const TSegmentedGlyph& a, const TSegmentedGlyph& b) {
    if (a.line != b.line) return a.line < b.line;
    const int ax = a.box.Left + a.box.Right, bx = b.box.Left + b.box.Right;
    if (ax != bx) return ax < bx;
    return a.box.Top < b.box.Top;
  });
  return glyphs;
}

}  // namespace zor
