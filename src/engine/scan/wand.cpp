#include "engine/scan/wand.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace zor {

namespace {

using Word = MonoBitmap::Word;
constexpr Word kAll = ~Word(0);

// Left end of the black run that holds pixel x.
inline int RunLeft(const Word* row, int x) {
  int w = x >> 6;
  Word white = ~row[w] & ((Word(1) << (x & 63)) - 1);
  while (white == 0) {
    if (w == 0) return 0;
    white = ~row[--w];
  }
  return w * 64 + std::bit_width(white);
}

// Right end (exclusive) of the black run that holds pixel x. Padding bits are
// white, so only a row whose width is a multiple of 64 can run off the end.
inline int RunRight(const Word* row, int words, int width, int x) {
  int w = x >> 6;
  Word white = ~row[w] & (kAll << (x & 63));
  while (white == 0) {
    if (++w == words) return width;
    white = ~row[w];
  }
  return std::min(width, w * 64 + std::countr_zero(white));
}

inline void SetBits(Word* row, int x1, int x2, bool black) {
  const int w1 = x1 >> 6, w2 = (x2 - 1) >> 6;
  const Word first = kAll << (x1 & 63);
  const Word last = kAll >> (63 - ((x2 - 1) & 63));
  if (w1 == w2) {
    const Word m = first & last;
    row[w1] = black ? (row[w1] | m) : (row[w1] & ~m);
    return;
  }
  row[w1] = black ? (row[w1] | first) : (row[w1] & ~first);
  for (int w = w1 + 1; w < w2; ++w) row[w] = black ? kAll : Word(0);
  row[w2] = black ? (row[w2] | last) : (row[w2] & ~last);
}

// Run-based fill, a word at a time. Every run is recorded, then whitened,
// the moment it is reached, so whiteness marks "visited": no visited bitmap,
// and each run is found once and scanned for neighbours once.
//
// The fill goes depth first. The run being worked on and the next one to
// work on stay in registers; only when one run has several new neighbours
// do the others wait on a stack (with the run they were found from), so a
// stroke is followed from row to row without a round trip through memory.
// Back towards the row of the run it was found from (its parent), a run
// needs a look only where it sticks out past the parent: under the parent
// nothing is left, the whole parent having been whitened.
//
// The bitmap is restored by restore() or, on an exception, by the
// destructor; runs are recorded before they are whitened, so a failed
// allocation leaves nothing unaccounted for. Memory: the list of runs and
// the stack, both bounded by the runs of the area.
class Filler {
 public:
  explicit Filler(MonoBitmap& bitmap)
      : bitmap_(bitmap),
        base_(bitmap.row(0)),
        stride_(std::size_t(bitmap.wordsPerRow())),
        words_(bitmap.wordsPerRow()),
        width_(bitmap.width()),
        height_(bitmap.height()) {}
  Filler(const Filler&) = delete;
  Filler& operator=(const Filler&) = delete;
  ~Filler() {
    if (dirty_) restore();
  }

  // Fills from black pixel (x, y).
  void run(int x, int y) {
    runs_.reserve(256);
    pending_.reserve(64);
    dirty_ = true;
    Word* r = row(y);
    int cx1 = RunLeft(r, x), cx2 = RunRight(r, words_, width_, x);
    runs_.push_back(TSpan{y, cx1, cx2});
    SetBits(r, cx1, cx2, false);
    minY_ = maxY_ = y;

    // The current run, its parent and direction (its row minus the
    // parent's; 0 for the seed's run, which looks both ways in full).
    int cy = y, cpx1 = 0, cpx2 = 0, cdir = 0;
    for (;;) {
      bool have = false;
      int ny = 0, nx1 = 0, nx2 = 0, ndir = 0;
      auto found = [&](int fy, int fx1, int fx2, int fdir) {
        if (have) pending_.push_back(Pending{ny, nx1, nx2, cx1, cx2, ndir});
        have = true;
        ny = fy;
        nx1 = fx1;
        nx2 = fx2;
        ndir = fdir;
      };
      if (cdir == 0) {
        if (cy > 0) scan(cy - 1, cx1, cx2, -1, found);
        if (cy + 1 < height_) scan(cy + 1, cx1, cx2, +1, found);
      } else {
        const int away = cy + cdir, back = cy - cdir;
        if (away >= 0 && away < height_) scan(away, cx1, cx2, cdir, found);
        if (cx1 < cpx1) scan(back, cx1, std::min(cx2, cpx1), -cdir, found);
        if (cpx2 < cx2) scan(back, std::max(cx1, cpx2), cx2, -cdir, found);
      }
      if (have) {
        cpx1 = cx1;
        cpx2 = cx2;
        cy = ny;
        cx1 = nx1;
        cx2 = nx2;
        cdir = ndir;
        continue;
      }
      if (pending_.empty()) break;
      const Pending p = pending_.back();
      pending_.pop_back();
      cy = p.y;
      cx1 = p.x1;
      cx2 = p.x2;
      cpx1 = p.parentX1;
      cpx2 = p.parentX2;
      cdir = p.dir;
    }
  }

  std::vector<TSpan>& runs() { return runs_; }
  int minY() const { return minY_; }
  int maxY() const { return maxY_; }

  // Paints every reached run black again.
  void restore() {
    for (const TSpan& s : runs_) SetBits(row(s.y), s.x1, s.x2, true);
    dirty_ = false;
  }
  // For a caller that restores the runs itself (in a pass it makes anyway).
  void markRestored() { dirty_ = false; }
  MonoBitmap& bitmap() { return bitmap_; }

 private:
  struct Pending {
    int y, x1, x2;
    int parentX1, parentX2;
    int dir;
  };

  Word* row(int y) const { return base_ + std::size_t(y) * stride_; }

  // Takes every run of row y that still has ink within [x1, x2) and hands
  // it to found. The word under the scan stays in a register: finding a
  // run, both its ends and whitening it mostly touch that one word.
  template <class Found>
  [[gnu::always_inline]] void scan(int y, int x1, int x2, int dir, Found& found) {
    Word* r = row(y);
    int w = x1 >> 6;
    const int lastW = (x2 - 1) >> 6;
    Word word = r[w];
    Word cur = word & (kAll << (x1 & 63));
    for (;;) {
      while (cur == 0) {
        if (w == lastW) return;
        cur = word = r[++w];
      }
      const int bit = std::countr_zero(cur);
      const int p = w * 64 + bit;
      if (p >= x2) return;
      // Left end: a white pixel below p in this word, else further left.
      const Word whiteBelow = ~word & ((Word(1) << bit) - 1);
      const int l = whiteBelow ? w * 64 + std::bit_width(whiteBelow) : RunLeft(r, w * 64);
      // Right end: the first white pixel from p on (padding bits are white).
      Word whiteFrom = ~word & (kAll << bit);
      int ew = w;
      while (whiteFrom == 0 && ++ew < words_) whiteFrom = ~r[ew];
      const int e = ew < words_ ? std::min(width_, ew * 64 + std::countr_zero(whiteFrom)) : width_;
      runs_.push_back(TSpan{y, l, e});
      minY_ = std::min(minY_, y);
      maxY_ = std::max(maxY_, y);
      found(y, l, e, dir);
      if (l >= w * 64 && ew == w) {
        // The usual case, the run inside the word at hand (so e & 63 is not
        // 0): whiten it there; the bits from e on are as they were.
        const Word from = kAll << (e & 63);
        word &= ~((kAll << (l & 63)) & ~from);
        r[w] = word;
        if (e >= x2) return;
        cur = word & from;
        continue;
      }
      SetBits(r, l, e, false);
      if (e >= x2) return;
      w = e >> 6;
      word = r[w];
      cur = word & (kAll << (e & 63));
    }
  }

  MonoBitmap& bitmap_;
  Word* base_;
  std::size_t stride_;
  int words_, width_, height_;
  std::vector<TSpan> runs_;
  std::vector<Pending> pending_;
  int minY_ = 0, maxY_ = 0;
  bool dirty_ = false;
};

}  // namespace

std::vector<TSpan> FloodSpans(MonoBitmap& bitmap, int x, int y) {
  if (!bitmap.isBlack(x, y)) return {};
  Filler filler(bitmap);
  filler.run(x, y);
  filler.restore();
  return std::move(filler.runs());
}

TRegion SpansToRegion(std::span<const TSpan> spans) {
  if (spans.empty()) return TRegion();
  int minY = spans.front().y, maxY = minY;
  for (const TSpan& s : spans) {
    minY = std::min(minY, s.y);
    maxY = std::max(maxY, s.y);
  }
  const std::size_t n = spans.size();
  const std::int64_t range = std::int64_t(maxY) - minY + 1;
  auto byX = [](const TSpan& a, const TSpan& b) { return a.x1 < b.x1; };

  std::vector<TSpan> sorted(n);
  std::size_t rows = 0;
  if (range <= std::int64_t(2 * n + 4096)) {
    // Counting sort by row: linear in the spans and the rows they cover.
    std::vector<std::uint32_t> start(std::size_t(range) + 1, 0);
    for (const TSpan& s : spans) ++start[std::size_t(s.y - minY) + 1];
    for (std::size_t r = 1; r < start.size(); ++r) {
      rows += start[r] != 0;
      start[r] += start[r - 1];
    }
    std::vector<std::uint32_t> pos(start.begin(), start.end() - 1);
    for (const TSpan& s : spans) sorted[pos[std::size_t(s.y - minY)]++] = s;
    for (std::size_t r = 0; r + 1 < start.size(); ++r)
      if (start[r + 1] - start[r] > 1)
        std::sort(sorted.begin() + start[r], sorted.begin() + start[r + 1], byX);
  } else {
    sorted.assign(spans.begin(), spans.end());
    std::sort(sorted.begin(), sorted.end(), [](const TSpan& a, const TSpan& b) {
      return a.y != b.y ? a.y < b.y : a.x1 < b.x1;
    });
    rows = n;
  }

  TRegionBuilder b;
  b.reserve(rows, n);
  for (const TSpan& s : sorted) b.addRun(s.y, s.x1, s.x2);
  return b.take();
}

// Builds a region's rows in place for the wand.
struct detail::RegionAccess {
  // The fill's runs as a region, and the bitmap restored. The runs are
  // disjoint maximal runs, so within a row they never touch, and a
  // 4-connected area covers every row from its top to its bottom. A counting
  // sort by row lays them out in the region's own form directly; the pass
  // that counts the rows also paints the runs back.
  static TRegion Component(Filler& filler) {
    const std::vector<TSpan>& fill = filler.runs();
    const int minY = filler.minY();
    const std::size_t rows = std::size_t(std::int64_t(filler.maxY()) - minY + 1);
    TRegion region;
    region.rowStart_.assign(rows + 1, 0);
    region.runs_.resize(fill.size());
    region.rowY_.resize(rows);
    MonoBitmap& bitmap = filler.bitmap();
    std::uint32_t* start = region.rowStart_.data();
    int left = fill.front().x1, right = fill.front().x2;
    for (const TSpan& f : fill) {
      ++start[f.y - minY + 1];
      left = std::min(left, f.x1);
      right = std::max(right, f.x2);
    }
    for (std::size_t r = 1; r <= rows; ++r) start[r] += start[r - 1];
    // Nothing below can fail: the pass that places the runs paints them back.
    TRun* runs = region.runs_.data();
    for (const TSpan& f : fill) {
      SetBits(bitmap.row(f.y), f.x1, f.x2, true);
      runs[start[f.y - minY]++] = TRun{f.x1, f.x2};
    }
    filler.markRestored();
    // Placing moved each row's start to the next row's; move them back.
    for (std::size_t r = rows; r > 0; --r) {
      start[r] = start[r - 1];
      region.rowY_[r - 1] = minY + int(r - 1);
    }
    start[0] = 0;
    for (std::size_t r = 0; r < rows; ++r) {
      if (start[r + 1] - start[r] < 2) continue;
      TRun* b = runs + start[r];
      TRun* e = runs + start[r + 1];
      for (TRun* i = b + 1; i < e; ++i)  // insertion sort: rows hold few runs
        for (TRun* j = i; j > b && j->x1 < (j - 1)->x1; --j) std::swap(*j, *(j - 1));
    }
    region.left_ = left;
    region.right_ = right;
    return region;
  }
};

std::optional<TRegion> WandRegion(Picture& picture, int x, int y, bool* madeMonochrome) {
  if (madeMonochrome) *madeMonochrome = false;
  if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return std::nullopt;
  if (!picture.isMonochrome()) {
    MakeMonochrome(picture, picture.pixel(x, y));
    if (madeMonochrome) *madeMonochrome = true;
  }
  MonoBitmap& bitmap = picture.mono();
  if (!bitmap.isBlack(x, y)) return std::nullopt;
  Filler filler(bitmap);
  filler.run(x, y);
  return detail::RegionAccess::Component(filler);
}

}  // namespace zor
