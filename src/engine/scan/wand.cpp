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

// The first black pixel in [from, to), or to.
inline int NextBlack(const Word* row, int from, int to) {
  if (from >= to) return to;
  int w = from >> 6;
  const int last = (to - 1) >> 6;
  Word v = row[w] & (kAll << (from & 63));
  while (v == 0) {
    if (w == last) return to;
    v = row[++w];
  }
  return std::min(to, w * 64 + std::countr_zero(v));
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

// Paints the reached runs black again on every way out of the fill.
class RestoreRuns {
 public:
  RestoreRuns(MonoBitmap& bitmap, const std::vector<TSpan>& spans) : bitmap_(bitmap), spans_(spans) {}
  RestoreRuns(const RestoreRuns&) = delete;
  RestoreRuns& operator=(const RestoreRuns&) = delete;
  ~RestoreRuns() {
    for (const TSpan& s : spans_) SetBits(bitmap_.row(s.y), s.x1, s.x2, true);
  }

 private:
  MonoBitmap& bitmap_;
  const std::vector<TSpan>& spans_;
};

// Run-based breadth-first fill. Every run is recorded, then whitened, the
// moment it is reached, so the list of runs doubles as the work queue and
// whiteness marks "visited": no visited bitmap, no point stack, and each run
// is found once and scanned for neighbours once, a word at a time.
void Fill(MonoBitmap& bitmap, int x, int y, std::vector<TSpan>& spans) {
  const int width = bitmap.width(), height = bitmap.height(), words = bitmap.wordsPerRow();
  RestoreRuns restore(bitmap, spans);

  auto take = [&](int ty, int tx) {
    Word* row = bitmap.row(ty);
    const int l = RunLeft(row, tx);
    const int r = RunRight(row, words, width, tx);
    spans.push_back(TSpan{ty, l, r});  // first, so a failure leaves nothing unrecorded
    SetBits(row, l, r, false);
    return r;
  };

  take(y, x);
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const TSpan s = spans[i];  // by value: take() may move the list
    for (const int ny : {s.y - 1, s.y + 1}) {
      if (ny < 0 || ny >= height) continue;
      const Word* row = bitmap.row(ny);
      int p = s.x1;
      while ((p = NextBlack(row, p, s.x2)) < s.x2) p = take(ny, p);
    }
  }
}

}  // namespace

std::vector<TSpan> FloodSpans(MonoBitmap& bitmap, int x, int y) {
  std::vector<TSpan> spans;
  if (!bitmap.isBlack(x, y)) return spans;
  spans.reserve(64);
  Fill(bitmap, x, y, spans);
  return spans;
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

std::optional<TRegion> WandRegion(Picture& picture, int x, int y, bool* madeMonochrome) {
  if (madeMonochrome) *madeMonochrome = false;
  if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return std::nullopt;
  if (!picture.isMonochrome()) {
    MakeMonochrome(picture, picture.pixel(x, y));
    if (madeMonochrome) *madeMonochrome = true;
  }
  const std::vector<TSpan> spans = FloodSpans(picture.mono(), x, y);
  if (spans.empty()) return std::nullopt;
  return SpansToRegion(spans);
}

}  // namespace zor
