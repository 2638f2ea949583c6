#include "engine/recognition/features.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace zor {

namespace {

using Word = MonoBitmap::Word;
using i64 = std::int64_t;

// Edges are worked out in 64 bits so that boxes far outside the bitmap (or
// with extreme coordinates) cannot overflow; the stored result saturates.
int toInt(i64 v) {
  return static_cast<int>(std::clamp<i64>(v, std::numeric_limits<int>::min(),
                                          std::numeric_limits<int>::max()));
}

// Bits lo .. hi (0..63, lo <= hi) of a word.
Word bitRange(int lo, int hi) { return (~Word(0) << lo) & (~Word(0) >> (63 - hi)); }

// Columns x1 .. x2 and rows y1 .. y2 (inclusive) clipped to the bitmap.
// Everything outside is white, so a clipped-away part never holds ink.
struct Clip {
  int x1, x2, y1, y2;
  bool empty() const { return x1 > x2 || y1 > y2; }
};
Clip clip(const MonoBitmap& bm, i64 x1, i64 x2, i64 y1, i64 y2) {
  return {toInt(std::max<i64>(x1, 0)), toInt(std::min<i64>(x2, i64(bm.width()) - 1)),
          toInt(std::max<i64>(y1, 0)), toInt(std::min<i64>(y2, i64(bm.height()) - 1))};
}

bool rowHasInk(const MonoBitmap& bm, int y, const Clip& c) {
  const Word* r = bm.row(y);
  const int w1 = c.x1 >> 6, w2 = c.x2 >> 6;
  if (w1 == w2) return (r[w1] & bitRange(c.x1 & 63, c.x2 & 63)) != 0;
  if (r[w1] & bitRange(c.x1 & 63, 63)) return true;
  for (int w = w1 + 1; w < w2; ++w)
    if (r[w]) return true;
  return (r[w2] & bitRange(0, c.x2 & 63)) != 0;
}

std::optional<i64> firstInkRow(const MonoBitmap& bm, const Clip& c) {
  if (c.empty()) return std::nullopt;
  for (int y = c.y1; y <= c.y2; ++y)
    if (rowHasInk(bm, y, c)) return y;
  return std::nullopt;
}

std::optional<i64> lastInkRow(const MonoBitmap& bm, const Clip& c) {
  if (c.empty()) return std::nullopt;
  for (int y = c.y2; y >= c.y1; --y)
    if (rowHasInk(bm, y, c)) return y;
  return std::nullopt;
}

// The union of the rows' ink over the clipped columns, one word per word
// column: a single sequential pass instead of a column-by-column walk.
std::vector<Word> columnInk(const MonoBitmap& bm, const Clip& c) {
  const int w1 = c.x1 >> 6, w2 = c.x2 >> 6;
  std::vector<Word> acc(std::size_t(w2 - w1 + 1), 0);
  for (int y = c.y1; y <= c.y2; ++y) {
    const Word* r = bm.row(y) + w1;
    for (std::size_t i = 0; i < acc.size(); ++i) acc[i] |= r[i];
  }
  acc.front() &= ~Word(0) << (c.x1 & 63);
  acc.back() &= ~Word(0) >> (63 - (c.x2 & 63));
  return acc;
}

std::optional<i64> firstInkColumn(const MonoBitmap& bm, const Clip& c) {
  if (c.empty()) return std::nullopt;
  const std::vector<Word> acc = columnInk(bm, c);
  for (std::size_t i = 0; i < acc.size(); ++i)
    if (acc[i]) return i64((c.x1 >> 6) + int(i)) * 64 + std::countr_zero(acc[i]);
  return std::nullopt;
}

std::optional<i64> lastInkColumn(const MonoBitmap& bm, const Clip& c) {
  if (c.empty()) return std::nullopt;
  const std::vector<Word> acc = columnInk(bm, c);
  for (std::size_t i = acc.size(); i-- > 0;)
    if (acc[i]) return i64((c.x1 >> 6) + int(i)) * 64 + 63 - std::countl_zero(acc[i]);
  return std::nullopt;
}

// N(v / 512): nearest integer, halves to even; exact for every v.
i64 roundDiv512(i64 v) {
  i64 q = v >> 9;  // floor division (arithmetic shift)
  const i64 r = v & 511;
  if (r > 256 || (r == 256 && (q & 1))) ++q;
  return q;
}

// Sample positions 0 .. 504 are the only ones any cell uses.
constexpr int kCells = 8;
constexpr int kCellStep = 63;
constexpr int kSamplesPerCell = 64;
constexpr int kUsedSamples = kCellStep * kCells + 1;  // 505

// One cell column's sample points on a row, as (word, mask, weight bit):
// count = sum of popcount(row[word] & mask) << shift. Sample points that fall
// on the same pixel give that pixel a multiplicity, split into bit planes so
// that a plain popcount still counts it the right number of times.
struct MaskEntry {
  Word mask;
  int word;
  int shift;
};

struct ColumnPlan {
  std::vector<MaskEntry> entries;
  int begin[kCells + 1] = {};
};

ColumnPlan planColumns(const MonoBitmap& bm, const i64 (&xs)[kUsedSamples]) {
  ColumnPlan plan;
  plan.entries.reserve(kCells * 8);
  for (int q = 0; q < kCells; ++q) {
    plan.begin[q] = int(plan.entries.size());
    i64 cell[kSamplesPerCell];
    std::copy_n(xs + kCellStep * q, kSamplesPerCell, cell);
    std::sort(cell, cell + kSamplesPerCell);  // already ordered unless the box is inverted
    // Per word, one mask per weight bit; multiplicities are at most 64.
    Word planes[7] = {};
    int word = -1;
    auto flush = [&] {
      for (int k = 0; k < 7; ++k)
        if (planes[k]) plan.entries.push_back({planes[k], word, k});
      std::fill_n(planes, 7, Word(0));
    };
    for (int i = 0; i < kSamplesPerCell;) {
      int j = i + 1;
      while (j < kSamplesPerCell && cell[j] == cell[i]) ++j;
      const i64 x = cell[i];
      const unsigned mult = unsigned(j - i);
      i = j;
      if (x < 0 || x >= bm.width()) continue;  // outside: white
      const int w = int(x >> 6);
      if (w != word) {
        if (word >= 0) flush();
        word = w;
      }
      for (int k = 0; k < 7; ++k)
        if (mult & (1u << k)) planes[k] |= Word(1) << (x & 63);
    }
    if (word >= 0) flush();
  }
  plan.begin[kCells] = int(plan.entries.size());
  return plan;
}

// Inlined into both the portable and the popcnt-enabled caller so that each
// gets its own instruction selection for the popcount.
#if defined(__GNUC__)
#define ZOR_ALWAYS_INLINE inline __attribute__((always_inline))
#define ZOR_POPCOUNT64(x) __builtin_popcountll(x)
#else
#define ZOR_ALWAYS_INLINE inline
#define ZOR_POPCOUNT64(x) std::popcount(x)
#endif

ZOR_ALWAYS_INLINE void countRowImpl(const Word* row, const ColumnPlan& plan, int (&out)[kCells]) {
  const MaskEntry* e = plan.entries.data();
  for (int q = 0; q < kCells; ++q) {
    int n = 0;
    for (int k = plan.begin[q]; k < plan.begin[q + 1]; ++k)
      n += int(ZOR_POPCOUNT64(row[e[k].word] & e[k].mask)) << e[k].shift;
    out[q] = n;
  }
}

using CountRowFn = void (*)(const Word*, const ColumnPlan&, int (&)[kCells]);

void countRowPortable(const Word* row, const ColumnPlan& plan, int (&out)[kCells]) {
  countRowImpl(row, plan, out);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("popcnt"))) void countRowPopcnt(const Word* row, const ColumnPlan& plan,
                                                      int (&out)[kCells]) {
  countRowImpl(row, plan, out);
}
CountRowFn chooseCountRow() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt") ? countRowPopcnt : countRowPortable;
}
#else
CountRowFn chooseCountRow() { return countRowPortable; }
#endif

const CountRowFn countRow = chooseCountRow();

}  // namespace

void FindInkBox(const MonoBitmap& bitmap, TRect& box) {
  i64 left = box.Left, top = box.Top, right = box.Right, bottom = box.Bottom;
  // Each step is the edge's loop run to its end: the first line with ink, or
  // the value at which the loop condition fails.
  if (left < right) {
    const auto c = firstInkColumn(bitmap, clip(bitmap, left, right - 1, top, bottom));
    left = c ? *c : right;
  }
  if (top <= bottom) {
    const auto r = firstInkRow(bitmap, clip(bitmap, left, right, top, bottom));
    top = r ? *r : bottom + 1;
  }
  if (top <= bottom) {
    const auto r = lastInkRow(bitmap, clip(bitmap, left, right, top, bottom));
    bottom = r ? *r : top - 1;
  }
  if (left <= right) {
    const auto c = lastInkColumn(bitmap, clip(bitmap, left, right, top, bottom));
    right = c ? *c : left - 1;
  }
  box = {toInt(left), toInt(top), toInt(right), toInt(bottom)};
}

void SquareBox(TRect& box) {
  i64 left = box.Left, top = box.Top, right = box.Right, bottom = box.Bottom;
  const i64 w = right - left, h = bottom - top;
  if (w < h) {
    const i64 d = (h - w) / 2;
    left -= d;
    right += d;
  } else if (h < w) {
    const i64 d = (w - h) / 2;
    top -= d;
    bottom += d;
  }
  box = {toInt(left), toInt(top), toInt(right), toInt(bottom)};
}

TFeatureCounts CountCells(const MonoBitmap& bitmap, const TRect& box) {
  const i64 w = i64(box.Right) - box.Left + 1;
  const i64 h = i64(box.Bottom) - box.Top + 1;
  i64 xs[kUsedSamples], ys[kUsedSamples];
  for (int i = 0; i < kUsedSamples; ++i) {
    xs[i] = box.Left + roundDiv512(w * i);
    ys[i] = box.Top + roundDiv512(h * i);
  }

  const ColumnPlan plan = planColumns(bitmap, xs);
  int black[kCells][kCells] = {};  // [row][column]
  int rowCounts[kCells] = {};
  for (int iy = 0; iy < kUsedSamples; ++iy) {
    // Sample rows that land on the same pixel row share one pass over it.
    if (iy == 0 || ys[iy] != ys[iy - 1]) {
      if (ys[iy] >= 0 && ys[iy] < bitmap.height())
        countRow(bitmap.row(int(ys[iy])), plan, rowCounts);
      else
        std::fill_n(rowCounts, kCells, 0);
    }
    // Row iy belongs to cell row iy / 63, and a boundary row also to the one above.
    const int r = iy / kCellStep;
    if (r < kCells)
      for (int q = 0; q < kCells; ++q) black[r][q] += rowCounts[q];
    if (iy % kCellStep == 0 && r > 0)
      for (int q = 0; q < kCells; ++q) black[r - 1][q] += rowCounts[q];
  }

  TFeatureCounts counts;
  constexpr int kPoints = kSamplesPerCell * kSamplesPerCell;
  for (int r = 0; r < kCells; ++r)
    for (int q = 0; q < kCells; ++q)
      counts[r * kCells + q] = {std::int16_t(black[r][q]), std::int16_t(kPoints - black[r][q])};
  return counts;
}

float CellValue(std::int16_t black, std::int16_t white) {
  // The sum is kept in 16 bits as stored; damaged records may wrap.
  const auto sum = static_cast<std::int16_t>(static_cast<std::uint16_t>(black) +
                                             static_cast<std::uint16_t>(white));
  if (sum == 0) return -1.0f;
  return static_cast<float>(black) / static_cast<float>(sum);
}

TFeatureVector CountsToFeatures(const TFeatureCounts& counts) {
  TFeatureVector v;
  for (std::size_t i = 0; i < counts.size(); ++i) v[i] = CellValue(counts[i].Black, counts[i].White);
  return v;
}

namespace {
void put16(std::uint8_t* p, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  p[0] = std::uint8_t(u & 0xFF);
  p[1] = std::uint8_t(u >> 8);
}
std::int16_t get16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(std::uint16_t(p[0] | (p[1] << 8)));
}
void put32(std::uint8_t* p, std::uint32_t u) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(u >> (8 * i));
}
std::uint32_t get32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
}  // namespace

PatternRecord EncodeCounts(const TFeatureCounts& counts) {
  PatternRecord rec{};
  for (std::size_t i = 0; i < counts.size(); ++i) {
    put16(rec.data() + 4 * i, counts[i].Black);
    put16(rec.data() + 4 * i + 2, counts[i].White);
  }
  return rec;
}

TFeatureCounts DecodeCounts(const std::uint8_t* record) {
  TFeatureCounts counts;
  for (std::size_t i = 0; i < counts.size(); ++i)
    counts[i] = {get16(record + 4 * i), get16(record + 4 * i + 2)};
  return counts;
}

PatternRecord EncodeFeatures(const TFeatureVector& features) {
  PatternRecord rec{};
  for (std::size_t i = 0; i < features.size(); ++i)
    put32(rec.data() + 4 * i, std::bit_cast<std::uint32_t>(features[i]));
  return rec;
}

TFeatureVector DecodeFeatures(const std::uint8_t* record) {
  TFeatureVector v;
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::bit_cast<float>(get32(record + 4 * i));
  return v;
}

InkFeatures ComputeInkFeatures(const MonoBitmap& bitmap) {
  InkFeatures f;
  f.box = {0, 0, bitmap.width(), bitmap.height()};
  FindInkBox(bitmap, f.box);
  SquareBox(f.box);
  if (!f.box.isEmptyBox()) {
    f.counts = CountCells(bitmap, f.box);
    f.hasCounts = true;
  }
  return f;
}

}  // namespace zor
