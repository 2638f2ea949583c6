#include "engine/scan/glyph_finder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

#include "engine/scan/disjoint_sets.h"
#include "engine/scan/glyph_grouping.h"
#include "engine/scan/ink_pieces.h"

namespace zor {
namespace {

int Width(const TRect& r) { return r.Right - r.Left; }
int Height(const TRect& r) { return r.Bottom - r.Top; }

// The upper quartile of the heights of blobs at least 3 pixels high or
// wide: dots, commas and dust (a large share of the blobs of a page) do
// not pull it down.
double TypicalHeight(const std::vector<TRect>& boxes) {
  std::vector<int> heights;
  for (const TRect& b : boxes)
    if (std::max(Width(b), Height(b)) >= 3) heights.push_back(Height(b));
  if (heights.empty())
    for (const TRect& b : boxes) heights.push_back(Height(b));
  if (heights.empty()) return 0;
  std::sort(heights.begin(), heights.end());
  return heights[heights.size() * 3 / 4];
}

struct LineDraft {
  std::vector<int> blobs;
  TTextLine geometry;
};

TTextLine Measure(const std::vector<TRect>& boxes, const std::vector<int>& members) {
  std::vector<TRect> own;
  own.reserve(members.size());
  for (int b : members) own.push_back(boxes[std::size_t(b)]);
  return MeasureLine(own);
}

// Where a line's x-height was guessed from letters of one height, the
// nearest line measured from its letters tells whether they were x-height
// letters (its x-height matches theirs) or capitals (left as guessed).
void SettleGuessedXHeights(std::vector<LineDraft>& lines, double capitalRatio) {
  for (LineDraft& l : lines) {
    if (l.geometry.xHeightFromLetters) continue;
    const LineDraft* nearest = nullptr;
    double bestDistance = 0;
    for (const LineDraft& r : lines) {
      if (!r.geometry.xHeightFromLetters) continue;
      const double d = std::abs(r.geometry.baseline - l.geometry.baseline);
      if (!nearest || d < bestDistance) {
        nearest = &r;
        bestDistance = d;
      }
    }
    if (!nearest) continue;
    const double tall = l.geometry.xHeight / capitalRatio;
    if (std::abs(tall - nearest->geometry.xHeight) <= 0.15 * nearest->geometry.xHeight)
      l.geometry.xHeight = tall;
  }
}

// How unusual a mark is at this height above a line's base line (in
// x-heights, of its centre): full stops and commas sit about the base
// line, hyphens and dashes about half the x-height, quotes, apostrophes
// and dots about a capital's height.
double MarkPlacement(double u) {
  const double usual[] = {0.05, 0.5, 1.45};
  double best = 1e300;
  for (double t : usual) best = std::min(best, std::abs(u - t));
  return best;
}

// Whether the mark stands over one of the line's letters, close above it
// within its columns (a dot or accent, also over a capital).
bool StandsOnLetter(const std::vector<TRect>& boxes, const LineDraft& line, const TRect& mark) {
  const double cx = 0.5 * (mark.Left + mark.Right);
  for (int b : line.blobs) {
    const TRect& h = boxes[std::size_t(b)];
    if (cx < h.Left || cx > h.Right) continue;
    if (h.Top < mark.Bottom - 1) continue;
    if (h.Top - mark.Bottom <= 0.8 * line.geometry.xHeight) return true;
  }
  return false;
}

}  // namespace

TFoundGlyphs FindGlyphs(const MonoBitmap& page, const TGlyphFinderOptions& options) {
  constexpr double kCapitalRatio = 0.68;
  TFoundGlyphs out;
  const TInkBlobs ink = FindInkBlobs(page);
  const std::vector<TRect>& boxes = ink.blobBoxes;
  const std::size_t n = boxes.size();
  if (n == 0) return out;
  const double typical = TypicalHeight(boxes);

  std::vector<bool> speck(n), body(n);
  for (std::size_t i = 0; i < n; ++i) {
    speck[i] = double(std::max(Width(boxes[i]), Height(boxes[i]))) * options.speckRatio < typical;
    body[i] = !speck[i] && Height(boxes[i]) >= options.bodyHeight * typical;
  }

  std::vector<LineDraft> lines;
  for (auto& c : ChainLines(boxes, body, options.lineGap * typical)) {
    LineDraft l;
    l.geometry = Measure(boxes, c);
    l.blobs = std::move(c);
    lines.push_back(std::move(l));
  }
  SettleGuessedXHeights(lines, kCapitalRatio);

  // A cluster of one or two blobs inside another line's band is marks of
  // that line (quotes where the line holds no capital to chain them).
  std::vector<int> marks;
  {
    std::vector<bool> dissolve(lines.size(), false);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const LineDraft& l = lines[k];
      if (l.blobs.size() > 2) continue;
      const TRect& b = l.geometry.box;
      const double cx = 0.5 * (b.Left + b.Right), cy = 0.5 * (b.Top + b.Bottom);
      for (std::size_t m = 0; m < lines.size() && !dissolve[k]; ++m) {
        const LineDraft& big = lines[m];
        if (m == k || big.blobs.size() < 3) continue;
        const double xh = big.geometry.xHeight;
        if (cx < big.geometry.box.Left - 2 * xh || cx > big.geometry.box.Right + 2 * xh) continue;
        const double u = (big.geometry.BaselineAt(cx) - cy) / xh;
        dissolve[k] = u >= -0.8 && u <= 2.3 && Height(b) <= 0.8 * xh / kCapitalRatio;
      }
    }
    std::vector<LineDraft> kept;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (dissolve[k]) marks.insert(marks.end(), lines[k].blobs.begin(), lines[k].blobs.end());
      else kept.push_back(std::move(lines[k]));
    }
    lines = std::move(kept);
  }
  for (std::size_t i = 0; i < n; ++i)
    if (!speck[i] && !body[i]) marks.push_back(int(i));
  std::sort(marks.begin(), marks.end());

  std::vector<int> orphans;
  std::vector<std::vector<int>> joining(lines.size());
  for (int m : marks) {
    const TRect& b = boxes[std::size_t(m)];
    const double cx = 0.5 * (b.Left + b.Right), cy = 0.5 * (b.Top + b.Bottom);
    int best = -1;
    double bestScore = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const TTextLine& g = lines[k].geometry;
      const double xh = std::max(1.0, g.xHeight);
      if (cx < g.box.Left - 2 * xh || cx > g.box.Right + 2 * xh) continue;
      const double u = (g.BaselineAt(cx) - cy) / xh;
      if (u < -1.5 || u > 3.0) continue;
      double score = MarkPlacement(u);
      // Dots and accents (no taller than wide, unlike a comma hanging
      // over the next line) go with the letter they stand on.
      if (u > 0.8 && 10 * Height(b) <= 13 * Width(b) && StandsOnLetter(boxes, lines[k], b)) score = 0;
      if (best < 0 || score < bestScore) {
        best = int(k);
        bestScore = score;
      }
    }
    if (best < 0 || bestScore > 0.9) orphans.push_back(m);
    else joining[std::size_t(best)].push_back(m);
  }
  for (std::size_t k = 0; k < lines.size(); ++k)
    lines[k].blobs.insert(lines[k].blobs.end(), joining[k].begin(), joining[k].end());
  // Marks far from every line (a row of dashes or dots) make lines of their own.
  if (!orphans.empty()) {
    std::vector<TRect> own;
    for (int m : orphans) own.push_back(boxes[std::size_t(m)]);
    for (const auto& c : ChainLines(own, std::vector<bool>(own.size(), true), options.lineGap * typical)) {
      LineDraft l;
      for (int i : c) l.blobs.push_back(orphans[std::size_t(i)]);
      l.geometry = Measure(boxes, l.blobs);
      if (!l.geometry.xHeightFromLetters) l.geometry.xHeight = kCapitalRatio * typical;
      lines.push_back(std::move(l));
    }
  }

  // Reading order: lines by the middle of their x-height band; lines at
  // one height (a line broken by a wide gap) from the left.
  auto middle = [&](const LineDraft& l) {
    const double x = 0.5 * (l.geometry.box.Left + l.geometry.box.Right);
    return l.geometry.BaselineAt(x) - 0.5 * l.geometry.xHeight;
  };
  std::stable_sort(lines.begin(), lines.end(),
                   [&](const LineDraft& a, const LineDraft& b) { return middle(a) < middle(b); });
  for (std::size_t k = 0; k < lines.size();) {
    std::size_t e = k + 1;
    while (e < lines.size() &&
           middle(lines[e]) - middle(lines[e - 1]) < 0.3 * std::min(lines[e].geometry.xHeight, lines[e - 1].geometry.xHeight))
      ++e;
    std::stable_sort(lines.begin() + std::ptrdiff_t(k), lines.begin() + std::ptrdiff_t(e),
                     [](const LineDraft& a, const LineDraft& b) { return a.geometry.box.Left < b.geometry.box.Left; });
    k = e;
  }

  DisjointSets sets(n);
  for (LineDraft& l : lines) {
    std::sort(l.blobs.begin(), l.blobs.end());
    GroupLineBlobs(ink, l.blobs, l.geometry, options.brokenGap, sets);
  }

  for (std::size_t k = 0; k < lines.size(); ++k) {
    LineDraft& l = lines[k];
    std::vector<int> roots;
    std::vector<std::vector<TInkSpan>> spans;
    for (int b : l.blobs) {
      const int root = sets.find(b);
      auto it = std::find(roots.begin(), roots.end(), root);
      std::size_t g = std::size_t(it - roots.begin());
      if (it == roots.end()) {
        roots.push_back(root);
        spans.emplace_back();
      }
      for (int p : ink.blobs[std::size_t(b)]) {
        const auto& s = ink.pieces[std::size_t(p)].spans;
        spans[g].insert(spans[g].end(), s.begin(), s.end());
      }
    }
    TTextLine geometry = l.geometry;
    geometry.firstGlyph = int(out.glyphs.size());
    geometry.glyphCount = int(spans.size());
    std::vector<TSegmentedGlyph> glyphs;
    for (auto& s : spans) glyphs.push_back(GlyphFromSpans(std::move(s), int(k)));
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const TSegmentedGlyph& a, const TSegmentedGlyph& b) {
      const int ax = a.box.Left + a.box.Right, bx = b.box.Left + b.box.Right;
      return ax != bx ? ax < bx : a.box.Top < b.box.Top;
    });
    bool first = true;
    for (auto& g : glyphs) {
      geometry.box = first ? g.box
                           : TRect{std::min(geometry.box.Left, g.box.Left), std::min(geometry.box.Top, g.box.Top),
                                   std::max(geometry.box.Right, g.box.Right),
                                   std::max(geometry.box.Bottom, g.box.Bottom)};
      first = false;
      out.glyphs.push_back(std::move(g));
    }
    out.lines.push_back(geometry);
  }
  return out;
}

}  // namespace zor
