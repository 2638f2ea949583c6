#include "engine/scan/glyph_grouping.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

namespace zor {
namespace {

int Width(const TRect& r) { return r.Right - r.Left; }
int Height(const TRect& r) { return r.Bottom - r.Top; }
int OverlapX(const TRect& a, const TRect& b) { return std::min(a.Right, b.Right) - std::max(a.Left, b.Left); }
int OverlapY(const TRect& a, const TRect& b) { return std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top); }

// The topmost and bottom (exclusive) ink row of a blob in each column of
// [x0, x1); top > bottom where the column holds none of its ink.
struct Profile {
  std::vector<int> top, bottom;
};

Profile ColumnProfile(const TInkBlobs& ink, int blob, int x0, int x1) {
  Profile p;
  p.top.assign(std::size_t(std::max(0, x1 - x0)), INT_MAX);
  p.bottom.assign(p.top.size(), INT_MIN);
  for (int piece : ink.blobs[std::size_t(blob)])
    for (const TInkSpan& s : ink.pieces[std::size_t(piece)].spans) {
      const int a = std::max(s.x1, x0), b = std::min(s.x2, x1);
      for (int x = a; x < b; ++x) {
        int& t = p.top[std::size_t(x - x0)];
        int& u = p.bottom[std::size_t(x - x0)];
        t = std::min(t, s.y);
        u = std::max(u, s.y + 1);
      }
    }
  return p;
}

// The least white gap between two blobs down any column both have ink
// in; INT_MAX when they share no inked column.
int ColumnGap(const TInkBlobs& ink, int a, int b) {
  const TRect& ra = ink.blobBoxes[std::size_t(a)];
  const TRect& rb = ink.blobBoxes[std::size_t(b)];
  const int x0 = std::max(ra.Left, rb.Left), x1 = std::min(ra.Right, rb.Right);
  if (x1 <= x0) return INT_MAX;
  const Profile pa = ColumnProfile(ink, a, x0, x1), pb = ColumnProfile(ink, b, x0, x1);
  int best = INT_MAX;
  for (std::size_t c = 0; c < pa.top.size(); ++c) {
    if (pa.top[c] > pa.bottom[c] || pb.top[c] > pb.bottom[c]) continue;
    int gap = 0;
    if (pa.bottom[c] <= pb.top[c]) gap = pb.top[c] - pa.bottom[c];
    else if (pb.bottom[c] <= pa.top[c]) gap = pa.top[c] - pb.bottom[c];
    best = std::min(best, gap);
  }
  return best;
}

// Whether at most d pixels of paper part the ink of two blobs (in a row,
// a column or diagonally).
bool NearlyTouch(const TInkBlobs& ink, int a, int b, int d) {
  const TRect& ra = ink.blobBoxes[std::size_t(a)];
  const TRect& rb = ink.blobBoxes[std::size_t(b)];
  if (ra.Left > rb.Right + d || rb.Left > ra.Right + d || ra.Top > rb.Bottom + d || rb.Top > ra.Bottom + d)
    return false;
  for (int pa : ink.blobs[std::size_t(a)])
    for (const TInkSpan& sa : ink.pieces[std::size_t(pa)].spans)
      for (int pb : ink.blobs[std::size_t(b)])
        for (const TInkSpan& sb : ink.pieces[std::size_t(pb)].spans) {
          if (std::abs(sa.y - sb.y) > d + 1) continue;
          if (std::max(sb.x1 - sa.x2, sa.x1 - sb.x2) <= d) return true;
        }
  return false;
}

}  // namespace

void GroupLineBlobs(const TInkBlobs& ink, const std::vector<int>& members, const TTextLine& line,
                    double brokenGap, DisjointSets& sets) {
  const double xh = std::max(1.0, line.xHeight);
  auto box = [&](int b) -> const TRect& { return ink.blobBoxes[std::size_t(b)]; };
  auto centreX = [&](int b) { return 0.5 * (box(b).Left + box(b).Right); };
  // Height of a blob's bottom above the base line, in x-heights.
  auto raised = [&](int b) { return (line.BaselineAt(centreX(b)) - box(b).Bottom) / xh; };
  auto small = [&](int b) { return Height(box(b)) <= 0.6 * xh; };
  const double maxStackGap = 0.8 * xh;
  const int maxBreak = std::max(1, int(std::lround(brokenGap * xh)));

  for (int s : members) {
    if (!small(s)) continue;
    const TRect& sb = box(s);
    const double sx = centreX(s);
    if (raised(s) > 0.3) {
      // A mark over a letter (or over the lower dot of a colon): the
      // nearest shape under it whose columns hold the mark's centre.
      int host = -1;
      int bestGap = 0, bestOverlap = 0;
      for (int h : members) {
        if (h == s) continue;
        const TRect& hb = box(h);
        const int overlap = OverlapX(sb, hb);
        if (overlap <= 0 || sx < hb.Left - 1 || sx > hb.Right + 1) continue;
        if (2 * hb.Top <= sb.Top + sb.Bottom - 1) continue;  // not mostly below the mark
        const int gap = std::max(0, hb.Top - sb.Bottom);
        if (gap > maxStackGap) continue;
        if (host < 0 || gap < bestGap || (gap == bestGap && overlap > bestOverlap)) {
          host = h;
          bestGap = gap;
          bestOverlap = overlap;
        }
      }
      // A piece broken off a stroke (the hook of an f over the next
      // letter) nearly touches the rest of its glyph, and a dot can come
      // close to a neighbour (the i after an italic V): a mark nearly
      // touching another shape than the one under it stays alone, for the
      // alignment to join where the text says.
      bool elsewhere = false;
      if (host >= 0 && !NearlyTouch(ink, s, host, maxBreak))
        for (int m : members)
          if (m != s && m != host && NearlyTouch(ink, s, m, maxBreak)) elsewhere = true;
      if (host >= 0 && !elsewhere) sets.unite(s, host);
      continue;
    }
    // On the base line: the dot of ! or ?, under a shape that stops short
    // of the base line. A full stop under the flag of an r stays apart.
    if (std::abs(raised(s)) > 0.2) continue;
    int host = -1;
    int bestGap = 0;
    for (int h : members) {
      if (h == s) continue;
      const TRect& hb = box(h);
      if (2 * OverlapX(sb, hb) < Width(sb) || hb.Bottom > sb.Top) continue;
      if (line.BaselineAt(centreX(h)) - hb.Bottom < 0.15 * xh) continue;
      const int gap = sb.Top - hb.Bottom;
      if (gap > maxStackGap) continue;
      if (host < 0 || gap < bestGap) {
        host = h;
        bestGap = gap;
      }
    }
    if (host >= 0) sets.unite(s, host);
  }

  // The two ticks of a double quote, side by side above the x-height.
  for (std::size_t i = 0; i < members.size(); ++i) {
    const int a = members[i];
    if (!small(a) || raised(a) < 0.5) continue;
    for (std::size_t j = i + 1; j < members.size(); ++j) {
      const int b = members[j];
      if (!small(b) || raised(b) < 0.5) continue;
      const TRect& ra = box(a);
      const TRect& rb = box(b);
      const int ha = Height(ra), hb = Height(rb);
      if (2 * OverlapY(ra, rb) < std::min(ha, hb) || 5 * std::max(ha, hb) > 8 * std::min(ha, hb)) continue;
      const int gap = std::max(ra.Left, rb.Left) - std::min(ra.Right, rb.Right);
      if (gap < 0 || gap > 0.3 * xh) continue;
      sets.unite(a, b);
    }
  }

  // Pieces of one stroke broken at a hairline: most of the narrower one's
  // columns are shared, and in some shared column only a pixel or two of
  // paper lies between them. Letters kerned under another's arm (T o)
  // leave a wider gap.
  for (std::size_t i = 0; i < members.size(); ++i)
    for (std::size_t j = i + 1; j < members.size(); ++j) {
      const int a = members[i], b = members[j];
      if (sets.find(a) == sets.find(b)) continue;
      const TRect& ra = box(a);
      const TRect& rb = box(b);
      if (2 * OverlapX(ra, rb) < std::min(Width(ra), Width(rb))) continue;
      if (ColumnGap(ink, a, b) <= maxBreak) sets.unite(a, b);
    }
}

}  // namespace zor
