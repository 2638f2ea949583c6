#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/mono_bitmap.h"

namespace zor {

// Pixels x1 .. x2 - 1 of one row.
struct TRun {
  int x1 = 0;
  int x2 = 0;
  friend bool operator==(const TRun&, const TRun&) = default;
};

// A set of pixels: the one region type of the program (selections, wand
// results, rectangles, polygons, masks).
//
// Kept in canonical form: rows in ascending y, each row holding at least one
// run, runs sorted, disjoint and never touching (a gap of at least one pixel
// separates two runs). Two regions holding the same pixels are therefore
// equal member for member, and every operation is a linear merge of the
// sorted runs. Rows are y < INT_MAX, so the exclusive bottom always fits.
namespace detail {
struct RegionAccess;  // for producers inside the engine that build the rows in place
}

class TRegion {
 public:
  struct Row {
    int y = 0;
    std::span<const TRun> runs;
  };

  class RowIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Row;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Row;

    RowIterator() = default;
    Row operator*() const { return region_->row(index_); }
    RowIterator& operator++() {
      ++index_;
      return *this;
    }
    RowIterator operator++(int) {
      RowIterator old = *this;
      ++index_;
      return old;
    }
    friend bool operator==(const RowIterator& a, const RowIterator& b) {
      return a.index_ == b.index_;
    }

   private:
    friend class TRegion;
    RowIterator(const TRegion* region, std::size_t index) : region_(region), index_(index) {}
    const TRegion* region_ = nullptr;
    std::size_t index_ = 0;
  };

  TRegion() = default;  // no pixels

  // The pixels [left, right) x [top, bottom). A rectangle without width or
  // height gives the empty region. Cost is proportional to its height.
  static TRegion FromRect(int left, int top, int right, int bottom);
  static TRegion FromRect(const TRect& rect) {
    return FromRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
  }

  // The filled polygon through the vertices, the edge from the last vertex
  // back to the first implied, by the winding (non-zero) rule.
  //
  // Pixel inclusion follows a raster polygon fill: pixel (x, y) is inside when
  // its centre (x + 0.5, y + 0.5) is inside. A centre lying exactly on an edge
  // counts as inside when the area just to its right (larger x) is inside:
  // left edges include, right edges exclude, so polygons sharing an edge never
  // share pixels and a rectangle of integer vertices (l, t)-(r, b) covers
  // exactly [l, r) x [t, b). Centres never lie on a vertex's row (they are at
  // half-integers), so horizontal edges add nothing.
  // Coordinates are computed exactly (no floating point). Vertices are
  // clamped to +-2^24, far beyond any picture, to keep the arithmetic exact.
  static TRegion FromPolygon(std::span<const TPoint> vertices);

  // The black pixels of the bitmap.
  static TRegion FromBitmap(const MonoBitmap& bitmap);

  // Adopts rows already in canonical form: ascending row numbers, rowStart
  // with one entry more than rowY, starting at 0, ending at runs.size() and
  // strictly increasing, runs sorted and separated by gaps. Checked in one
  // pass; anything else throws std::invalid_argument. For producers that
  // have their runs sorted anyway and need no merging.
  static TRegion FromCanonicalRows(std::vector<int> rowY, std::vector<std::uint32_t> rowStart,
                                   std::vector<TRun> runs);

  bool isEmpty() const { return rowY_.empty(); }
  // Left, top, right and bottom exclusive; (0, 0, 0, 0) when empty.
  TRect bounds() const;
  bool contains(int x, int y) const;
  std::uint64_t pixelCount() const;

  std::size_t rowCount() const { return rowY_.size(); }
  std::size_t runCount() const { return runs_.size(); }
  Row row(std::size_t index) const {
    return Row{rowY_[index], std::span<const TRun>(runs_.data() + rowStart_[index],
                                                   rowStart_[index + 1] - rowStart_[index])};
  }
  RowIterator begin() const { return RowIterator(this, 0); }
  RowIterator end() const { return RowIterator(this, rowY_.size()); }

  TRegion united(const TRegion& other) const;
  TRegion subtracted(const TRegion& other) const;
  TRegion intersected(const TRegion& other) const;
  // Moves every pixel by (dx, dy). Throws std::overflow_error (leaving the
  // region as it was) when a coordinate would leave the int range.
  void translate(int dx, int dy);
  TRegion translated(int dx, int dy) const;

  friend TRegion operator|(const TRegion& a, const TRegion& b) { return a.united(b); }
  friend TRegion operator-(const TRegion& a, const TRegion& b) { return a.subtracted(b); }
  friend TRegion operator&(const TRegion& a, const TRegion& b) { return a.intersected(b); }
  friend bool operator==(const TRegion& a, const TRegion& b) {
    return a.rowY_ == b.rowY_ && a.rowStart_ == b.rowStart_ && a.runs_ == b.runs_;
  }

 private:
  friend class TRegionBuilder;
  friend struct detail::RegionAccess;

  std::vector<int> rowY_;
  std::vector<std::uint32_t> rowStart_;  // rowY_.size() + 1 entries, or none
  std::vector<TRun> runs_;
  int left_ = 0;   // cached bounds, valid while not empty
  int right_ = 0;
};

// Builds a region from runs given in ascending rows and, within a row, in
// ascending x1. Overlapping and touching runs of a row are merged and empty
// runs ignored, so the result is canonical. Out-of-order input throws
// std::invalid_argument, as does a row of INT_MAX.
class TRegionBuilder {
 public:
  void reserve(std::size_t rows, std::size_t runs);
  void addRun(int y, int x1, int x2);
  // The region built so far; the builder starts afresh.
  TRegion take();

 private:
  TRegion region_;
};

// Paints the region's pixels black or white, clipped to the bitmap; (dx, dy)
// is added to the region's coordinates first.
void PaintRegion(MonoBitmap& bitmap, const TRegion& region, bool black, int dx = 0, int dy = 0);

}  // namespace zor
