/*
 * Holds a set of pixels as rows of horizontal runs and builds, combines, queries, shifts and
 * paints such sets. Rows ascend strictly in y, each has at least one run, and the runs of a row
 * ascend with a gap between them; right and bottom edges are exclusive. Rectangles, bitmaps,
 * polygons and the set operations feed their runs to TRegionBuilder from top to bottom and left to
 * right, and it merges touching runs and keeps the horizontal bounds. Ready-made arrays are
 * instead checked against the same form and adopted whole.
 */
#include "engine/scan/region.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <stdexcept>

namespace zor {

namespace {

using Word = MonoBitmap::Word;

// Which rows of one operand alone survive the operation, and how a pixel in
// a row that both hold is decided.
enum class Op { Union, Difference, Intersection };

// With both flags false every operation gives false, so MergeRow, which ends outside both rows,
// has closed its last stretch by then.
constexpr bool Keep(Op op, bool inA, bool inB) {
  switch (op) {
    case Op::Union: return inA || inB;
    case Op::Difference: return inA && !inB;
    case Op::Intersection: return inA && inB;
  }
  return false;
}

// Boundary k of a run list: run k/2's x1 for even k, its x2 for odd k. The
// boundaries of a canonical row are strictly increasing.
inline std::int64_t Boundary(std::span<const TRun> runs, std::size_t k) {
  const TRun& r = runs[k >> 1];
  return (k & 1) ? r.x2 : r.x1;
}

// Sweeps the boundaries of both rows once, toggling membership at each and
// emitting the stretches where the operation holds.
void MergeRow(int y, std::span<const TRun> a, std::span<const TRun> b, Op op,
              TRegionBuilder& out) {
  // One more than any int, so a row that has run out never supplies the smaller boundary while the
  // other still has some.
  constexpr std::int64_t kPastEnd = std::int64_t(INT_MAX) + 1;
  const std::size_t na = a.size() * 2, nb = b.size() * 2;
  std::size_t ka = 0, kb = 0;
  bool inA = false, inB = false, inside = false;
  std::int64_t start = 0;
  while (ka < na || kb < nb) {
    const std::int64_t xa = ka < na ? Boundary(a, ka) : kPastEnd;
    const std::int64_t xb = kb < nb ? Boundary(b, kb) : kPastEnd;
    const std::int64_t x = std::min(xa, xb);
    // Both rows toggle at a shared x before the result is judged. The union of [0,5) and [5,9)
    // therefore stays inside at 5 and comes out as the one run [0,9).
    if (xa == x) {
      inA = !inA;
      ++ka;
    }
    if (xb == x) {
      inB = !inB;
      ++kb;
    }
    const bool now = Keep(op, inA, inB);
    // Only a change of the result matters. For [0,10) minus [3,5), x = 0 opens a stretch, 3 emits
    // [0,3), 5 opens again and 10 emits [5,10).
    if (now != inside) {
      if (now)
        start = x;
      else
        out.addRun(y, int(start), int(x));
      inside = now;
    }
  }
}

void CopyRow(const TRegion::Row& row, TRegionBuilder& out) {
  for (const TRun& r : row.runs) out.addRun(row.y, r.x1, r.x2);
}

// Walks both row lists in step by y. A row held by one operand is copied or dropped whole; only
// rows present in both need MergeRow.
TRegion Combine(const TRegion& a, const TRegion& b, Op op) {
  const bool keepOnlyA = op != Op::Intersection;
  const bool keepOnlyB = op == Op::Union;
  TRegionBuilder out;
  // The run count is an upper bound: each output run uses up two boundaries, and the operands have
  // two per run between them.
  out.reserve(a.rowCount() + (keepOnlyB ? b.rowCount() : 0), a.runCount() + b.runCount());
  std::size_t i = 0, j = 0;
  while (i < a.rowCount() || j < b.rowCount()) {
    // The test for an exhausted list comes first, so row() is not asked for an index past its end.
    if (j == b.rowCount() || (i < a.rowCount() && a.row(i).y < b.row(j).y)) {
      if (keepOnlyA) CopyRow(a.row(i), out);
      ++i;
    } else if (i == a.rowCount() || b.row(j).y < a.row(i).y) {
      if (keepOnlyB) CopyRow(b.row(j), out);
      ++j;
    } else {
      const TRegion::Row ra = a.row(i), rb = b.row(j);
      // When nothing survives here, no run is added and the result gets no row for this y.
      MergeRow(ra.y, ra.runs, rb.runs, op, out);
      ++i;
      ++j;
    }
  }
  return out.take();
}

// Exact ceil(n / d) for d > 0.
inline std::int64_t CeilDiv(std::int64_t n, std::int64_t d) {
  // Integer division truncates towards zero, which for negative n already is the ceiling: -7 / 2
  // gives -3. Positive n needs the d - 1 added: 7 / 2 becomes 8 / 2 = 4.
  return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

// Bounds polygon coordinates so that the crossing numerator, a sum of products around 2^51, fits
// 64 bits and the resulting rows and columns fit int.
constexpr int kPolygonLimit = 1 << 24;

// Endpoints are swapped where needed to run downwards; dir keeps the outline's own direction for
// the winding count.
struct Edge {
  std::int64_t ax, ay, bx, by;  // ay < by
  int dir;                      // +1 downwards, -1 upwards
};

}  // namespace

// --- builder -------------------------------------------------------------

void TRegionBuilder::reserve(std::size_t rows, std::size_t runs) {
  region_.rowY_.reserve(rows);
  // Row i owns the runs from rowStart_[i] up to rowStart_[i + 1], hence one entry more than there
  // are rows.
  region_.rowStart_.reserve(rows + 1);
  region_.runs_.reserve(runs);
}

void TRegionBuilder::addRun(int y, int x1, int x2) {
  // Empty runs are dropped before the order checks, so they neither create a row nor throw.
  if (x2 <= x1) return;
  // bounds() reports the last row plus one, which would overflow for this row.
  if (y == INT_MAX) throw std::invalid_argument("TRegion: row out of range");
  TRegion& r = region_;
  if (r.rowY_.empty() || y > r.rowY_.back()) {
    // The leading 0 is written only with the first run. The bounds start from that run too, since
    // the defaults of an empty region must not take part in min and max.
    if (r.rowY_.empty()) {
      r.rowStart_.push_back(0);
      r.left_ = x1;
      r.right_ = x2;
    }
    r.runs_.push_back(TRun{x1, x2});
    r.rowY_.push_back(y);
    r.rowStart_.push_back(std::uint32_t(r.runs_.size()));
    r.left_ = std::min(r.left_, x1);
    r.right_ = std::max(r.right_, x2);
    return;
  }
  if (y < r.rowY_.back()) throw std::invalid_argument("TRegion: rows out of order");
  TRun& last = r.runs_.back();
  if (x1 < last.x1) throw std::invalid_argument("TRegion: runs out of order");
  // Touching counts as overlapping: [0,5) followed by [5,8) becomes [0,8), which keeps a gap
  // between stored runs. left_ needs no update, as no later run of a row starts before its first.
  if (x1 <= last.x2) {
    last.x2 = std::max(last.x2, x2);
  } else {
    r.runs_.push_back(TRun{x1, x2});
    r.rowStart_.back() = std::uint32_t(r.runs_.size());
  }
  r.right_ = std::max(r.right_, x2);
}

TRegion TRegionBuilder::take() {
  TRegion out = std::move(region_);
  // Resets the bounds as well as the moved-from vectors, so the builder can start another region.
  region_ = TRegion();
  return out;
}

// --- construction ----------------------------------------------------------

TRegion TRegion::FromRect(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return TRegion();
  TRegionBuilder b;
  // The height is taken in 64 bits because bottom - top can exceed int.
  b.reserve(std::size_t(std::int64_t(bottom) - top), std::size_t(std::int64_t(bottom) - top));
  for (int y = top; y < bottom; ++y) b.addRun(y, left, right);
  return b.take();
}

TRegion TRegion::FromBitmap(const MonoBitmap& bitmap) {
  TRegionBuilder b;
  const int words = bitmap.wordsPerRow();
  const int width = bitmap.width();
  for (int y = 0; y < bitmap.height(); ++y) {
    const Word* row = bitmap.row(y);
    int w = 0;
    // cur holds the black pixels of word w not yet emitted, the lowest bit being the leftmost
    // pixel. A bitmap without words has no row[0] to read.
    Word cur = words ? row[0] : 0;
    while (w < words) {
      if (cur == 0) {
        if (++w < words) cur = row[w];
        continue;
      }
      const int start = w * 64 + std::countr_zero(cur);
      // Find the first white pixel from start on; padding bits are white.
      Word inv = ~row[w] & (~Word(0) << (start & 63));
      while (inv == 0 && ++w < words) inv = ~row[w];
      // A run may cross words: with width 70 and pixels 60 to 69 black, word 0 has no white from
      // bit 60 on, and word 1 has its first at bit 6, giving end = 70.
      const int end = w < words ? std::min(width, w * 64 + std::countr_zero(inv)) : width;
      b.addRun(y, start, end);
      if (end >= width) break;
      // Resumes in the word holding the white pixel that ended the run, with the bits before it
      // masked off so that they are not emitted twice.
      w = end >> 6;
      cur = row[w] & (~Word(0) << (end & 63));
    }
  }
  return b.take();
}

TRegion TRegion::FromCanonicalRows(std::vector<int> rowY, std::vector<std::uint32_t> rowStart,
                                   std::vector<TRun> runs) {
  auto fail = [] { throw std::invalid_argument("TRegion: rows not in canonical form"); };
  TRegion r;
  if (rowY.empty()) {
    // An empty region may come with no row starts or with a single 0.
    if (!runs.empty() || rowStart.size() > 1 || (rowStart.size() == 1 && rowStart[0] != 0)) fail();
    return r;
  }
  if (rowStart.size() != rowY.size() + 1 || rowStart.front() != 0 || rowStart.back() != runs.size())
    fail();
  int left = INT_MAX, right = INT_MIN;
  for (std::size_t i = 0; i < rowY.size(); ++i) {
    if (rowY[i] == INT_MAX || (i > 0 && rowY[i] <= rowY[i - 1])) fail();
    const std::uint32_t b = rowStart[i], e = rowStart[i + 1];
    if (e <= b) fail();
    for (std::uint32_t k = b; k < e; ++k) {
      // Runs that merely touch are refused too, since the builder would have stored them as one.
      if (runs[k].x2 <= runs[k].x1 || (k > b && runs[k].x1 <= runs[k - 1].x2)) fail();
    }
    left = std::min(left, runs[b].x1);
    right = std::max(right, runs[e - 1].x2);
  }
  r.rowY_ = std::move(rowY);
  r.rowStart_ = std::move(rowStart);
  r.runs_ = std::move(runs);
  r.left_ = left;
  r.right_ = right;
  return r;
}

TRegion TRegion::FromPolygon(std::span<const TPoint> vertices) {
  std::vector<Edge> edges;
  edges.reserve(vertices.size());
  const std::size_t n = vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The modulo joins the last vertex to the first, so the outline need not repeat its starting
    // point.
    const TPoint p = vertices[i], q = vertices[(i + 1) % n];
    const std::int64_t px = std::clamp(p.x, -kPolygonLimit, kPolygonLimit);
    const std::int64_t py = std::clamp(p.y, -kPolygonLimit, kPolygonLimit);
    const std::int64_t qx = std::clamp(q.x, -kPolygonLimit, kPolygonLimit);
    const std::int64_t qy = std::clamp(q.y, -kPolygonLimit, kPolygonLimit);
    // A horizontal edge crosses no row's centre line and so cannot change the winding.
    if (py == qy) continue;
    if (py < qy)
      edges.push_back(Edge{px, py, qx, qy, +1});
    else
      edges.push_back(Edge{qx, qy, px, py, -1});
  }
  if (edges.empty()) return TRegion();
  // Sorting by top lets next admit edges as y advances. active points into this vector, so it must
  // not grow or be reordered afterwards.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.ay < b.ay; });
  std::int64_t maxY = edges.front().by;
  for (const Edge& e : edges) maxY = std::max(maxY, e.by);

  // An edge from ay to by crosses the centre lines of rows ay .. by - 1. Each
  // crossing at xc adds its direction to the winding of every pixel whose
  // centre is at or right of xc, i.e. from column ceil(xc - 0.5) on.
  struct Crossing {
    std::int64_t column;
    int dir;
  };
  std::vector<const Edge*> active;
  std::vector<Crossing> crossings;
  TRegionBuilder out;
  std::size_t next = 0;
  for (std::int64_t y = edges.front().ay; y < maxY; ++y) {
    while (next < edges.size() && edges[next].ay == y) active.push_back(&edges[next++]);
    // The bottom end is exclusive, so where one edge ends and the next begins at a vertex, only
    // one of them counts in that row.
    std::erase_if(active, [y](const Edge* e) { return e->by <= y; });
    if (active.empty()) continue;  // a closed outline leaves no gap; kept for safety
    crossings.clear();
    for (const Edge* e : active) {
      const std::int64_t dy = e->by - e->ay, dx = e->bx - e->ax;
      // xc - 0.5 = (2 ax dy + (2 (y - ay) + 1) dx - dy) / (2 dy)
      const std::int64_t num = 2 * e->ax * dy + (2 * (y - e->ay) + 1) * dx - dy;
      // For the edge (0,0) to (3,2), row 0 gives num = 1 and ceil(1/4) = 1: the crossing at 0.75
      // lies right of pixel 0's centre. Row 1 gives 7 and ceil(7/4) = 2.
      crossings.push_back(Crossing{CeilDiv(num, 2 * dy), e->dir});
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.column < b.column; });
    int winding = 0;
    std::int64_t start = 0;
    // Crossings in one column are summed before the winding is tested, so edges that cancel there
    // leave no empty run. Any nonzero winding is inside, so parts overlapping in the same
    // direction stay filled.
    for (std::size_t k = 0; k < crossings.size();) {
      const std::int64_t column = crossings[k].column;
      const bool wasInside = winding != 0;
      while (k < crossings.size() && crossings[k].column == column) winding += crossings[k++].dir;
      const bool nowInside = winding != 0;
      if (!wasInside && nowInside) start = column;
      if (wasInside && !nowInside) out.addRun(int(y), int(start), int(column));
    }
  }
  return out.take();
}

// --- queries ---------------------------------------------------------------

TRect TRegion::bounds() const {
  if (isEmpty()) return TRect{};
  return TRect{left_, rowY_.front(), right_, rowY_.back() + 1};
}

bool TRegion::contains(int x, int y) const {
  const auto it = std::lower_bound(rowY_.begin(), rowY_.end(), y);
  if (it == rowY_.end() || *it != y) return false;
  const Row r = row(std::size_t(it - rowY_.begin()));
  // Finds the first run starting right of x; as runs are sorted and disjoint, only the one before
  // it can hold x.
  const auto run = std::upper_bound(r.runs.begin(), r.runs.end(), x,
                                    [](int v, const TRun& t) { return v < t.x1; });
  return run != r.runs.begin() && x < std::prev(run)->x2;
}

std::uint64_t TRegion::pixelCount() const {
  std::uint64_t n = 0;
  for (const TRun& r : runs_) n += std::uint64_t(std::int64_t(r.x2) - r.x1);
  return n;
}

// --- algebra ---------------------------------------------------------------

TRegion TRegion::united(const TRegion& other) const {
  if (other.isEmpty()) return *this;
  if (isEmpty()) return other;
  return Combine(*this, other, Op::Union);
}

TRegion TRegion::subtracted(const TRegion& other) const {
  if (isEmpty() || other.isEmpty()) return *this;
  return Combine(*this, other, Op::Difference);
}

TRegion TRegion::intersected(const TRegion& other) const {
  if (isEmpty() || other.isEmpty()) return TRegion();
  return Combine(*this, other, Op::Intersection);
}

void TRegion::translate(int dx, int dy) {
  if (isEmpty() || (dx == 0 && dy == 0)) return;
  const TRect b = bounds();
  const std::int64_t l = std::int64_t(b.Left) + dx, r = std::int64_t(b.Right) + dx;
  const std::int64_t t = std::int64_t(b.Top) + dy, bo = std::int64_t(b.Bottom) + dy;
  // All four shifted edges are checked before anything is changed, so a throw leaves the region as
  // it was.
  if (l < INT_MIN || r > INT_MAX || t < INT_MIN || bo > INT_MAX)
    throw std::overflow_error("TRegion: translation out of range");
  for (int& y : rowY_) y += dy;
  for (TRun& run : runs_) {
    run.x1 += dx;
    run.x2 += dx;
  }
  left_ += dx;
  right_ += dx;
}

TRegion TRegion::translated(int dx, int dy) const {
  TRegion out = *this;
  out.translate(dx, dy);
  return out;
}

void PaintRegion(MonoBitmap& bitmap, const TRegion& region, bool black, int dx, int dy) {
  for (const TRegion::Row row : region) {
    const std::int64_t y = std::int64_t(row.y) + dy;
    // Rows ascend, so those above the bitmap are skipped one by one, while the first one below it
    // ends the loop.
    if (y < 0) continue;
    if (y >= bitmap.height()) break;
    for (const TRun& r : row.runs) {
      const std::int64_t x1 = std::max<std::int64_t>(std::int64_t(r.x1) + dx, 0);
      const std::int64_t x2 = std::min<std::int64_t>(std::int64_t(r.x2) + dx, bitmap.width());
      // A run wholly outside the bitmap has x1 >= x2 after clipping. The sums are done in 64 bits,
      // so a large offset cannot wrap.
      if (x1 < x2) bitmap.fillSpan(int(y), int(x1), int(x2), black);
    }
  }
}

}  // namespace zor
