#include "engine/recognition/features.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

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
struct ColumnInk {
  int firstWord = 0;
  std::vector<Word> acc;

  ColumnInk(const MonoBitmap& bm, const Clip& c) {
    if (c.empty()) return;
    firstWord = c.x1 >> 6;
    const int n = (c.x2 >> 6) - firstWord + 1;
    acc.assign(std::size_t(n), 0);
    Word* __restrict a = acc.data();
    int y = c.y1;
    // Four rows at a time: fewer trips through the accumulator.
    for (; y + 3 <= c.y2; y += 4) {
      const Word* __restrict r0 = bm.row(y) + firstWord;
      const Word* __restrict r1 = bm.row(y + 1) + firstWord;
      const Word* __restrict r2 = bm.row(y + 2) + firstWord;
      const Word* __restrict r3 = bm.row(y + 3) + firstWord;
      for (int i = 0; i < n; ++i) a[i] |= (r0[i] | r1[i]) | (r2[i] | r3[i]);
    }
    for (; y <= c.y2; ++y) {
      const Word* __restrict r = bm.row(y) + firstWord;
      for (int i = 0; i < n; ++i) a[i] |= r[i];
    }
  }

  // Lowest / highest inked column in x1 .. x2 (inside the accumulated span).
  std::optional<i64> first(i64 x1, i64 x2) const {
    if (acc.empty() || x1 > x2) return std::nullopt;
    for (i64 w = x1 >> 6; w <= (x2 >> 6); ++w) {
      Word v = acc[std::size_t(w - firstWord)];
      if (w == (x1 >> 6)) v &= ~Word(0) << (x1 & 63);
      if (w == (x2 >> 6)) v &= ~Word(0) >> (63 - (x2 & 63));
      if (v) return w * 64 + std::countr_zero(v);
    }
    return std::nullopt;
  }
  std::optional<i64> last(i64 x1, i64 x2) const {
    if (acc.empty() || x1 > x2) return std::nullopt;
    for (i64 w = x2 >> 6; w >= (x1 >> 6); --w) {
      Word v = acc[std::size_t(w - firstWord)];
      if (w == (x1 >> 6)) v &= ~Word(0) << (x1 & 63);
      if (w == (x2 >> 6)) v &= ~Word(0) >> (63 - (x2 & 63));
      if (v) return w * 64 + 63 - std::countl_zero(v);
    }
    return std::nullopt;
  }
};

// N(v / 512): nearest integer, halves to even; exact for every v.
i64 roundDiv512(i64 v) {
  i64 q = v >> 9;  // floor division (arithmetic shift)
  const i64 r = v & 511;
  // Without a branch: the remainders follow no pattern a predictor could learn.
  return q + (i64(r > 256) | (i64(r == 256) & (q & 1)));
}

// Sample positions 0 .. 504 are the only ones any cell uses.
constexpr int kCells = 8;
constexpr int kCellStep = 63;
constexpr int kSamplesPerCell = 64;
constexpr int kUsedSamples = kCellStep * kCells + 1;  // 505

// The sample points of all eight cell columns on a row, as (word, mask,
// shift): the row's black sample count of cell column q is the byte q of
// the sum of popcount(row[word] & mask) << shift. Sample points that fall
// on the same pixel give that pixel a multiplicity, split into bit planes so
// that a plain popcount still counts it the right number of times; the plane
// goes into the shift, next to the column's byte offset 8q. A column has 64
// sample points, so its byte never exceeds 64 and never carries into the next.
struct MaskEntry {
  Word mask;
  int word;
  int shift;
};

// A column holds at most 64 entries (the planes of its pixels' multiplicities,
// which add up to 64), so eight of them fit.
constexpr int kMaxEntries = kCells * kSamplesPerCell;

struct ColumnPlan {
  MaskEntry entries[kMaxEntries];
  int count = 0;
};

// Levels bit planes per pixel, fixed at compile time so that the count of
// each sample point is a short unrolled chain.
template <int Levels>
void planColumnsWith(const MonoBitmap& bm, const i64 (&xs)[kUsedSamples], ColumnPlan& plan) {
  plan.count = 0;
  const i64 width = bm.width();
  for (int q = 0; q < kCells; ++q) {
    const i64* cell = xs + kCellStep * q;
    // The positions are monotonic, so the word changes seldom; within a word
    // each sample point adds one to its pixel's count, kept as bit planes.
    Word planes[Levels] = {};
    int word = -1;
    auto flush = [&] {
      for (int k = 0; k < Levels; ++k) {
        if (planes[k]) plan.entries[plan.count++] = {planes[k], word, 8 * q + k};
        planes[k] = 0;
      }
    };
    for (int i = 0; i < kSamplesPerCell; ++i) {
      const i64 x = cell[i];
      if (x < 0 || x >= width) continue;  // outside: white
      const int w = int(x >> 6);
      if (w != word) {
        if (word >= 0) flush();
        word = w;
      }
      Word carry = Word(1) << (x & 63);
      for (int k = 0; k < Levels; ++k) {
        const Word next = planes[k] & carry;
        planes[k] ^= carry;
        carry = next;
      }
    }
    if (word >= 0) flush();
  }
}

void planColumns(const MonoBitmap& bm, const i64 (&xs)[kUsedSamples], i64 boxWidth, ColumnPlan& plan) {
  // A pixel takes at most 512 / |width| + 1 of a column's 64 sample points;
  // that many bit planes hold its multiplicity.
  const i64 span = boxWidth < 0 ? -boxWidth : boxWidth;
  const unsigned maxMult = span == 0 ? 64u : unsigned(std::min<i64>(64, 512 / span + 1));
  switch (std::bit_width(maxMult)) {
    case 1: return planColumnsWith<1>(bm, xs, plan);
    case 2: return planColumnsWith<2>(bm, xs, plan);
    case 3: return planColumnsWith<3>(bm, xs, plan);
    case 4: return planColumnsWith<4>(bm, xs, plan);
    case 5: return planColumnsWith<5>(bm, xs, plan);
    case 6: return planColumnsWith<6>(bm, xs, plan);
    default: return planColumnsWith<7>(bm, xs, plan);
  }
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

// Sample rows first .. last (positions, inclusive) all on pixel row y.
struct RowRun {
  int y, first, last;
};
using CellSums = int[kCells][kCells];  // [row][column]

constexpr Word kEvenBytes = 0x00FF00FF00FF00FFULL;

// Per cell row, the columns' sums in 16-bit lanes: even columns in one word,
// odd ones in the other. A cell counts at most 4096, so no lane carries into
// the next.
struct CellRowSums {
  Word even[kCells] = {};
  Word odd[kCells] = {};

  // One row's column counts (byte q for column q) added with the run's
  // weight in each cell row it reaches.
  ZOR_ALWAYS_INLINE void add(const RowRun& run, Word bytes) {
    const Word ev = bytes & kEvenBytes, od = (bytes >> 8) & kEvenBytes;
    // Cell row r takes positions 63r .. 63r + 63: a run may reach into
    // several, and a boundary position counts in both cells it ends.
    const int rFirst = run.first == 0 ? 0 : (run.first - 1) / kCellStep;
    const int rLast = std::min(kCells - 1, run.last / kCellStep);
    for (int r = rFirst; r <= rLast; ++r) {
      const Word w = Word(std::min(run.last, kCellStep * r + kCellStep) - std::max(run.first, kCellStep * r) + 1);
      even[r] += w * ev;
      odd[r] += w * od;
    }
  }
  void store(CellSums& black) const {
    for (int r = 0; r < kCells; ++r)
      for (int q = 0; q < kCells; q += 2) {
        black[r][q] = int((even[r] >> (8 * q)) & 0xFFFF);
        black[r][q + 1] = int((odd[r] >> (8 * q)) & 0xFFFF);
      }
  }
};

ZOR_ALWAYS_INLINE void countRunsImpl(const MonoBitmap& bm, const ColumnPlan& plan,
                                     const RowRun* runs, int nRuns, CellSums& black) {
  const MaskEntry* e = plan.entries;
  const int nEntries = plan.count;
  CellRowSums sums;
  for (int k = 0; k < nRuns; ++k) {
    const Word* row = bm.row(runs[k].y);
    // One fixed-length pass per row: no branch depends on the columns.
    Word bytes = 0;
    for (int j = 0; j < nEntries; ++j) bytes += Word(ZOR_POPCOUNT64(row[e[j].word] & e[j].mask)) << e[j].shift;
    if (bytes != 0) sums.add(runs[k], bytes);
  }
  sums.store(black);
}

using CountRunsFn = void (*)(const MonoBitmap&, const ColumnPlan&, const RowRun*, int, CellSums&);

void countRunsPortable(const MonoBitmap& bm, const ColumnPlan& plan, const RowRun* runs, int nRuns,
                       CellSums& black) {
  countRunsImpl(bm, plan, runs, nRuns, black);
}

#if defined(__GNUC__) && defined(__x86_64__)
#define ZOR_VECTOR_COUNT 1
#endif

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("popcnt"))) void countRunsPopcnt(const MonoBitmap& bm, const ColumnPlan& plan,
                                                       const RowRun* runs, int nRuns,
                                                       CellSums& black) {
  countRunsImpl(bm, plan, runs, nRuns, black);
}
#endif

#ifdef ZOR_VECTOR_COUNT
// Eight entries at a time: the row's words (at most 16 from the lowest word
// any entry uses) sit in two vector registers, each entry's word is picked
// out by a permute, masked, counted and shifted into its column's byte.
// Wider boxes take the scalar pass.
constexpr int kVectorWords = 16;

__attribute__((target("popcnt,avx512f,avx512vpopcntdq"))) void countRunsAvx512(
    const MonoBitmap& bm, const ColumnPlan& plan, const RowRun* runs, int nRuns, CellSums& black) {
  int lowWord = std::numeric_limits<int>::max(), highWord = -1;
  for (int j = 0; j < plan.count; ++j) {
    lowWord = std::min(lowWord, plan.entries[j].word);
    highWord = std::max(highWord, plan.entries[j].word);
  }
  if (plan.count == 0 || highWord - lowWord >= kVectorWords) {
    countRunsImpl(bm, plan, runs, nRuns, black);
    return;
  }
  const int groups = (plan.count + 7) / 8;
  alignas(64) std::int64_t index[kMaxEntries], shift[kMaxEntries];
  alignas(64) Word mask[kMaxEntries];
  for (int j = 0; j < groups * 8; ++j) {
    const bool used = j < plan.count;
    index[j] = used ? plan.entries[j].word - lowWord : 0;
    shift[j] = used ? plan.entries[j].shift : 0;
    mask[j] = used ? plan.entries[j].mask : 0;
  }
  const int span = highWord - lowWord + 1;
  const __mmask8 lowLoad = __mmask8(span >= 8 ? 0xFF : (1u << span) - 1);
  const __mmask8 highLoad = __mmask8(span <= 8 ? 0 : (1u << (span - 8)) - 1);
  CellRowSums sums;
  for (int k = 0; k < nRuns; ++k) {
    // Masked loads read only the words that exist.
    const Word* row = bm.row(runs[k].y) + lowWord;
    const __m512i lo = _mm512_maskz_loadu_epi64(lowLoad, row);
    const __m512i hi = _mm512_maskz_loadu_epi64(highLoad, row + 8);
    __m512i acc = _mm512_setzero_si512();
    for (int g = 0; g < groups; ++g) {
      const __m512i picked = _mm512_permutex2var_epi64(lo, _mm512_load_si512(index + 8 * g), hi);
      const __m512i ink = _mm512_and_si512(picked, _mm512_load_si512(mask + 8 * g));
      acc = _mm512_add_epi64(
          acc, _mm512_maskz_sllv_epi64(0xFF, _mm512_popcnt_epi64(ink), _mm512_load_si512(shift + 8 * g)));
    }
    alignas(64) Word lanes[8];
    _mm512_store_si512(lanes, acc);
    const Word bytes = ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
    if (bytes != 0) sums.add(runs[k], bytes);
  }
  sums.store(black);
}
#endif

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
CountRunsFn chooseCountRuns() {
  __builtin_cpu_init();
#ifdef ZOR_VECTOR_COUNT
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vpopcntdq") &&
      __builtin_cpu_supports("popcnt"))
    return countRunsAvx512;
#endif
  return __builtin_cpu_supports("popcnt") ? countRunsPopcnt : countRunsPortable;
}
#else
CountRunsFn chooseCountRuns() { return countRunsPortable; }
#endif

// Chosen on first use, so callers during static initialisation are safe too.
void countRuns(const MonoBitmap& bm, const ColumnPlan& plan, const RowRun* runs, int nRuns,
               CellSums& black) {
  static const CountRunsFn fn = chooseCountRuns();
  fn(bm, plan, runs, nRuns, black);
}

}  // namespace

void FindInkBox(const MonoBitmap& bitmap, TRect& box) {
  const i64 left0 = box.Left, top0 = box.Top, right0 = box.Right, bottom0 = box.Bottom;
  i64 left = left0, top = top0, right = right0, bottom = bottom0;
  // One pass collects the column ink of rows top0 .. bottom0 over columns
  // left0 .. right0. It also serves the right edge: the rows that the top and
  // bottom steps drop hold no ink in columns left .. right0, so the union over
  // the narrower rows is the same there.
  const Clip outer = clip(bitmap, left0, right0, top0, bottom0);
  const ColumnInk ink(bitmap, outer);
  auto inBitmap = [&](i64 x1, i64 x2) {
    return std::pair{std::max<i64>(x1, outer.x1), std::min<i64>(x2, outer.x2)};
  };

  // Each step is the edge's loop run to its end: the first line with ink, or
  // the value at which the loop condition fails.
  if (left < right) {
    const auto [x1, x2] = inBitmap(left, right - 1);
    const auto c = ink.first(x1, x2);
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
    const auto [x1, x2] = inBitmap(left, right);
    const auto c = top <= bottom ? ink.last(x1, x2) : std::nullopt;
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

  ColumnPlan plan;
  planColumns(bitmap, xs, w, plan);
  // Sample rows that land on the same pixel row share one pass over it; rows
  // outside the bitmap are white and need none. The rows are monotonic, so
  // those inside form one stretch of positions.
  RowRun runs[kUsedSamples];
  int nRuns = 0;
  i64 previous = 0;
  for (int a = 0; a < kUsedSamples; ++a) {
    const i64 y = ys[a];
    if (y < 0 || y >= bitmap.height()) continue;
    if (nRuns > 0 && y == previous) {
      runs[nRuns - 1].last = a;
    } else {
      runs[nRuns++] = {int(y), a, a};
      previous = y;
    }
  }
  CellSums black = {};
  countRuns(bitmap, plan, runs, nRuns, black);

  TFeatureCounts counts;
  constexpr int kPoints = kSamplesPerCell * kSamplesPerCell;
  for (int r = 0; r < kCells; ++r)
    for (int q = 0; q < kCells; ++q)
      counts[r * kCells + q] = {std::int16_t(black[r][q]), std::int16_t(kPoints - black[r][q])};
  return counts;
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
