#include "engine/recognition/search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZOR_HAVE_AVX2_PATH 1
#endif

namespace zor {

namespace {

// The vector path sums counts as whole numbers, this times their values.
constexpr double kCountScale = 268435456.0;  // 4096 * 65536

// The column sums and the filter on a plain float array, shared by the
// reference operations and the scalar path.
inline double ColumnSumOf(const float* v, int k) {
  double s = 0.0;
  for (int row = 0; row < 8; ++row) s += static_cast<double>(v[(k - 1) + 8 * row]);
  return s;
}

inline bool EdgeFilterPasses(double c1, double c2, double c7, double c8, int L, int R) {
  if (L == 1 && c1 > 0.2) return false;
  if (L == 2 && c1 + c2 > 0.2) return false;
  if (R == 1 && c8 > 0.2) return false;
  if (R == 2 && c8 + c7 > 0.2) return false;
  return true;
}

inline bool PassesEdgeFilterOf(const float* v, int L, int R) {
  if (L == 0 && R == 0) return true;
  return EdgeFilterPasses(ColumnSumOf(v, 1), ColumnSumOf(v, 2), ColumnSumOf(v, 7),
                          ColumnSumOf(v, 8), L, R);
}

// CellValue on a raw little-endian (Black, White) pair: the sum wraps in 16
// bits, a zero sum gives -1.0.
inline float CountValue(std::uint32_t raw) {
  const std::int32_t b = static_cast<std::int32_t>(raw << 16) >> 16;
  const std::int32_t w = static_cast<std::int32_t>(raw) >> 16;
  const std::int32_t s = static_cast<std::int32_t>(static_cast<std::uint32_t>(b + w) << 16) >> 16;
  if (s == 0) return -1.0f;
  return static_cast<float>(b) / static_cast<float>(s);
}

inline void DecodeRecord(const std::uint8_t* rec, PatternForm form, float* out) {
  if constexpr (std::endian::native == std::endian::little) {
    if (form == PatternForm::Values) {
      std::memcpy(out, rec, kPatternRecordSize);
    } else {
      std::uint32_t raw[64];
      std::memcpy(raw, rec, kPatternRecordSize);
      for (int i = 0; i < 64; ++i) out[i] = CountValue(raw[i]);
    }
  } else {
    const TFeatureVector v = DecodePatternRecord(rec, form);
    std::memcpy(out, v.data(), sizeof(float) * 64);
  }
}

// The least sum s with s / divisor >= d. Division by a positive number is
// monotonic, so a partial sum (which only grows) at or above it shows that
// the record's distance cannot come below d. Infinity when not found, which
// simply disables the shortcut.
double ExitSum(double d, int divisor) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  if (!(d == d) || divisor <= 0) return kInf;
  const double div = static_cast<double>(divisor);
  double s = d * div;
  if (!std::isfinite(s)) return kInf;
  int guard = 0;
  while (s / div >= d) {
    s = std::nextafter(s, -kInf);
    if (++guard > 256) return kInf;
  }
  guard = 0;
  while (!(s / div >= d)) {
    s = std::nextafter(s, kInf);
    if (++guard > 256) return kInf;
  }
  return s;
}

// Plain path: one record at a time, stopping a record once its partial sum
// rules it out.
void ScoreRecordsScalar(const std::uint8_t* records, std::size_t first, std::size_t last,
                        PatternForm form, std::int32_t firstFont, const TFeatureVector& query,
                        const TEdgeMask& mask, TScoreList& list, int limit) {
  const int divisor = mask.Divisor();
  double bound = list[limit - 1].Distance;
  double exitSum = ExitSum(bound, divisor);
  float v[64];
  for (std::size_t r = first; r < last; ++r) {
    DecodeRecord(records + r * kPatternRecordSize, form, v);
    if (!PassesEdgeFilterOf(v, mask.L, mask.R)) continue;
    double sum = 0.0;
    bool out = false;
    for (int row = 0; row < 8 && !out; ++row) {
      for (int c = 0; c < 8; ++c) {
        const int i = row * 8 + c;
        if (mask.Mask[i] == 0)
          sum += std::fabs(static_cast<double>(query[i]) - static_cast<double>(v[i]));
      }
      out = sum >= exitSum;
    }
    if (out) continue;
    InsertScore(list, firstFont + static_cast<std::int32_t>(r), sum / divisor, limit);
    if (list[limit - 1].Distance != bound) {
      bound = list[limit - 1].Distance;
      exitSum = ExitSum(bound, divisor);
    }
  }
}

#ifdef ZOR_HAVE_AVX2_PATH

// Records side by side: each row of eight cells is decoded and transposed so
// that one register holds one cell of four records, which is added in double
// to each record's own sum, still in cell order.

// Any counts: CellValue exactly, a zero sum giving -1.0.
__attribute__((target("avx2"))) inline __m256 CountsRowExact(__m256i x) {
  const __m256i b = _mm256_srai_epi32(_mm256_slli_epi32(x, 16), 16);
  const __m256i w = _mm256_srai_epi32(x, 16);
  const __m256i s = _mm256_srai_epi32(_mm256_slli_epi32(_mm256_add_epi32(b, w), 16), 16);
  const __m256 zero = _mm256_castsi256_ps(_mm256_cmpeq_epi32(s, _mm256_setzero_si256()));
  const __m256 fs = _mm256_blendv_ps(_mm256_cvtepi32_ps(s), _mm256_set1_ps(1.0f), zero);
  return _mm256_blendv_ps(_mm256_div_ps(_mm256_cvtepi32_ps(b), fs), _mm256_set1_ps(-1.0f), zero);
}

// Counts whose 16-bit sum is 4096, as the cell count writes them: the value
// is Black / 4096. The row comes back as the whole numbers Black * 65536 (as
// int32 bits in a float register), which go to double exactly; the caller
// works on kCountScale times the values throughout, and scaling by a power of
// two keeps every rounding of the sum the same. ok collects whether every
// cell really had that sum.
__attribute__((target("avx2"))) inline __m256 CountsRow4096(__m256i x, __m256i& ok) {
  // Black + White without wrapping; a pair that reaches 4096 only by
  // wrapping is left to the exact reading.
  const __m256i s = _mm256_madd_epi16(x, _mm256_set1_epi16(1));
  ok = _mm256_and_si256(ok, _mm256_cmpeq_epi32(s, _mm256_set1_epi32(4096)));
  return _mm256_castsi256_ps(_mm256_slli_epi32(x, 16));
}

__attribute__((target("avx2"))) inline void Transpose8(const __m256 r[8], __m256 c[8]) {
  const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]);
  const __m256 t1 = _mm256_unpackhi_ps(r[0], r[1]);
  const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]);
  const __m256 t3 = _mm256_unpackhi_ps(r[2], r[3]);
  const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]);
  const __m256 t5 = _mm256_unpackhi_ps(r[4], r[5]);
  const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]);
  const __m256 t7 = _mm256_unpackhi_ps(r[6], r[7]);
  const __m256 u0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 u1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 u2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 u3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 u4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 u5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 u6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 u7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
  c[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
  c[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
  c[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
  c[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
  c[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
  c[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
  c[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
  c[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// Rows of four records to cells: u[c] holds cell c of the four records in
// its low half and cell c + 4 in its high half.
__attribute__((target("avx2"))) inline void Transpose4(const __m256* r, __m256* u) {
  const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]);
  const __m256 t1 = _mm256_unpackhi_ps(r[0], r[1]);
  const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]);
  const __m256 t3 = _mm256_unpackhi_ps(r[2], r[3]);
  u[0] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
  u[1] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
  u[2] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
  u[3] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

// One cell of four records onto their sums: |p - q| (the same as |q - p|,
// exactly) with the sign bit and, for an ignored cell, everything cleared by
// one mask: an ignored cell adds +0.0, which leaves a non-negative sum
// unchanged, NaN patterns included.
// With kWhole the cell holds whole numbers (int32 bits).
template <bool kWhole>
__attribute__((target("avx2"))) inline void AddCell4(__m128 cell, const double* q,
                                                     const double* keepAbs, __m256d& acc) {
  const __m256d p = kWhole ? _mm256_cvtepi32_pd(_mm_castps_si128(cell)) : _mm256_cvtps_pd(cell);
  const __m256d d = _mm256_sub_pd(p, _mm256_load_pd(q));
  acc = _mm256_add_pd(acc, _mm256_and_pd(d, _mm256_load_pd(keepAbs)));
}

__attribute__((target("avx2"))) inline void AddColumn(__m256 cell, __m256d& lo, __m256d& hi) {
  lo = _mm256_add_pd(lo, _mm256_cvtps_pd(_mm256_castps256_ps128(cell)));
  hi = _mm256_add_pd(hi, _mm256_cvtps_pd(_mm256_extractf128_ps(cell, 1)));
}

constexpr int kLanes = 8;

enum class RowDecode { Values, Counts4096, CountsExact };

template <RowDecode kDecode>
__attribute__((target("avx2"))) inline __m256 DecodeRow(const std::uint8_t* p, __m256i& ok) {
  if constexpr (kDecode == RowDecode::Values) {
    return _mm256_loadu_ps(reinterpret_cast<const float*>(p));
  } else {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    if constexpr (kDecode == RowDecode::Counts4096)
      return CountsRow4096(x, ok);
    else
      return CountsRowExact(x);
  }
}

// Adds rows row0 .. row1 - 1 of eight records, one per lane, to lo and hi.
// With kCheck, stops after a row once every lane not in skip has reached
// exitV. Returns the lanes (skip included) at or above exitV.
template <RowDecode kDecode, bool kCheck>
__attribute__((target("avx2"))) inline int SumRows(const std::uint8_t* const* lane, int row0,
                                                   int row1, int skip, __m256d exitV,
                                                   const double (*queryD)[4],
                                                   const double (*keepD)[4], __m256d& lo,
                                                   __m256d& hi, __m256i& okV) {
  for (int row = row0; row < row1; ++row) {
    for (int h = 0; h < 2; ++h) {
      __m256 rows[4];
      __m256 u[4];
      for (int j = 0; j < 4; ++j) rows[j] = DecodeRow<kDecode>(lane[4 * h + j] + row * 32, okV);
      Transpose4(rows, u);
      __m256d& acc = h == 0 ? lo : hi;
      const double(*q)[4] = queryD + row * 8;
      const double(*k)[4] = keepD + row * 8;
      constexpr bool kWhole = kDecode == RowDecode::Counts4096;
      for (int c = 0; c < 4; ++c) AddCell4<kWhole>(_mm256_castps256_ps128(u[c]), q[c], k[c], acc);
      for (int c = 0; c < 4; ++c)
        AddCell4<kWhole>(_mm256_extractf128_ps(u[c], 1), q[c + 4], k[c + 4], acc);
    }
    if constexpr (kCheck) {
      const int doneLo = _mm256_movemask_pd(_mm256_cmp_pd(lo, exitV, _CMP_GE_OQ));
      const int doneHi = _mm256_movemask_pd(_mm256_cmp_pd(hi, exitV, _CMP_GE_OQ));
      if ((doneLo | (doneHi << 4) | skip) == 0xFF) return 0xFF;
    }
  }
  const int doneLo = _mm256_movemask_pd(_mm256_cmp_pd(lo, exitV, _CMP_GE_OQ));
  const int doneHi = _mm256_movemask_pd(_mm256_cmp_pd(hi, exitV, _CMP_GE_OQ));
  return doneLo | (doneHi << 4) | skip;
}

// Records are taken in stretches of kStretch: first the opening rows of
// every record are summed, then only the records still in the running go on,
// packed eight to a group whatever their distance apart, so that a group is
// not held up by one record that stays in long after the others are out.
// Records reach InsertScore in order.
constexpr int kOpeningRows = 2;
constexpr std::size_t kStretch = 256;

// The opening rows of kBlocks * 8 consecutive records from blk: sums in
// sums[0 ..], eight per block. Blocks are summed side by side so that their
// chains of additions overlap.
template <RowDecode kDecode, int kBlocks>
__attribute__((target("avx2"))) inline void SumOpening(const std::uint8_t* blk,
                                                       const double (*queryD)[4],
                                                       const double (*keepD)[4], double* sums,
                                                       __m256i& okV) {
  constexpr int kHalves = 2 * kBlocks;
  __m256d acc[kHalves];
  for (int h = 0; h < kHalves; ++h) acc[h] = _mm256_setzero_pd();
  for (int row = 0; row < kOpeningRows; ++row) {
    for (int h = 0; h < kHalves; ++h) {
      __m256 rows[4];
      __m256 u[4];
      for (int j = 0; j < 4; ++j)
        rows[j] = DecodeRow<kDecode>(blk + (4 * h + j) * kPatternRecordSize + row * 32, okV);
      Transpose4(rows, u);
      const double(*q)[4] = queryD + row * 8;
      const double(*k)[4] = keepD + row * 8;
      constexpr bool kWhole = kDecode == RowDecode::Counts4096;
      for (int c = 0; c < 4; ++c)
        AddCell4<kWhole>(_mm256_castps256_ps128(u[c]), q[c], k[c], acc[h]);
      for (int c = 0; c < 4; ++c)
        AddCell4<kWhole>(_mm256_extractf128_ps(u[c], 1), q[c + 4], k[c + 4], acc[h]);
    }
  }
  for (int h = 0; h < kHalves; ++h) _mm256_storeu_pd(sums + 4 * h, acc[h]);
}

// The edge column sums of eight records, one per lane, for the edge filter.
template <RowDecode kDecode>
__attribute__((target("avx2"))) inline void EdgeColumnSums(const std::uint8_t* const* lane, int L,
                                                           int R, double* s1, double* s2,
                                                           double* s7, double* s8) {
  __m256d c1Lo = _mm256_setzero_pd(), c1Hi = c1Lo, c2Lo = c1Lo, c2Hi = c1Lo;
  __m256d c7Lo = c1Lo, c7Hi = c1Lo, c8Lo = c1Lo, c8Hi = c1Lo;
  __m256i okV = _mm256_set1_epi32(-1);
  for (int row = 0; row < 8; ++row) {
    __m256 rows[kLanes];
    __m256 cells[8];
    for (int j = 0; j < kLanes; ++j) rows[j] = DecodeRow<kDecode>(lane[j] + row * 32, okV);
    Transpose8(rows, cells);
    if (L >= 1) AddColumn(cells[0], c1Lo, c1Hi);
    if (L == 2) AddColumn(cells[1], c2Lo, c2Hi);
    if (R == 2) AddColumn(cells[6], c7Lo, c7Hi);
    if (R >= 1) AddColumn(cells[7], c8Lo, c8Hi);
  }
  _mm256_storeu_pd(s1, c1Lo);
  _mm256_storeu_pd(s1 + 4, c1Hi);
  _mm256_storeu_pd(s2, c2Lo);
  _mm256_storeu_pd(s2 + 4, c2Hi);
  _mm256_storeu_pd(s7, c7Lo);
  _mm256_storeu_pd(s7 + 4, c7Hi);
  _mm256_storeu_pd(s8, c8Lo);
  _mm256_storeu_pd(s8 + 4, c8Hi);
}

struct Query {
  const double (*values)[4];
  const double (*scaled)[4];  // times kCountScale
  const double (*keep)[4];
};

// One stretch [first, last) with kDecode; false (with nothing scored) when
// the Counts4096 reading does not hold for the opening rows.
template <RowDecode kDecode>
__attribute__((target("avx2"))) bool ScoreStretch(const std::uint8_t* records, std::size_t count,
                                                  std::size_t first, std::size_t last,
                                                  std::int32_t firstFont, const TEdgeMask& mask,
                                                  const Query& query, TScoreList& list, int limit,
                                                  double& bound, double& exitSum) {
  constexpr bool kScaled = kDecode == RowDecode::Counts4096;
  constexpr double kScale = kScaled ? kCountScale : 1.0;
  const double (*queryD)[4] = kScaled ? query.scaled : query.values;
  const int divisor = mask.Divisor();
  const bool filtered = mask.L != 0 || mask.R != 0;

  // Opening rows; the bound may only fall later, so those out now stay out.
  std::size_t alive[kStretch + 2 * kLanes];
  alignas(32) double partial[kStretch + 2 * kLanes];
  int nAlive = 0;
  {
    const double exitS = exitSum * kScale;
    __m256i okV = _mm256_set1_epi32(-1);
    std::size_t cur = first;
    while (cur < last) {
      // Two blocks at once where they fit; the last block of a range is
      // moved back over records already done rather than read past the end
      // of the records.
      const bool pair = cur + 2 * kLanes <= last;
      const std::size_t block = pair ? cur : std::min(cur, count - kLanes);
      const int lanes = pair ? 2 * kLanes : kLanes;
      alignas(32) double sum[2 * kLanes];
      if (pair)
        SumOpening<kDecode, 2>(records + block * kPatternRecordSize, queryD, query.keep, sum, okV);
      else
        SumOpening<kDecode, 1>(records + block * kPatternRecordSize, queryD, query.keep, sum, okV);
      // Without branches: which records stay in is hard to predict. A NaN
      // sum never enters.
      for (int j = 0; j < lanes; ++j) {
        const std::size_t r = block + static_cast<std::size_t>(j);
        alive[nAlive] = r;
        partial[nAlive] = sum[j];
        nAlive += static_cast<int>(r >= cur && r < last && sum[j] < exitS);
      }
      cur = block + static_cast<std::size_t>(lanes);
    }
    if constexpr (kScaled)
      if (_mm256_movemask_ps(_mm256_castsi256_ps(okV)) != 0xFF) return false;
  }
  // The last group reads past the records in; those lanes are skipped.
  for (int j = nAlive; j < nAlive + kLanes; ++j) partial[j] = 0.0;

  // The rest of the rows, eight records still in the running at a time.
  for (int g = 0; g < nAlive; g += kLanes) {
    const int n = std::min(kLanes, nAlive - g);
    const int skip = (0xFF << n) & 0xFF;
    const std::uint8_t* lane[kLanes];
    for (int j = 0; j < kLanes; ++j)
      lane[j] = records + alive[g + std::min(j, n - 1)] * kPatternRecordSize;
    __m256d lo = _mm256_loadu_pd(partial + g), hi = _mm256_loadu_pd(partial + g + 4);
    __m256i okV = _mm256_set1_epi32(-1);
    int out = SumRows<kDecode, true>(lane, kOpeningRows, 8, skip, _mm256_set1_pd(exitSum * kScale),
                                     queryD, query.keep, lo, hi, okV);
    bool scaled = kScaled;
    if constexpr (kScaled) {
      if (_mm256_movemask_ps(_mm256_castsi256_ps(okV)) != 0xFF) {
        // Some cell of these records is not a 4096 pair: all rows again, exactly.
        lo = hi = _mm256_setzero_pd();
        out = SumRows<RowDecode::CountsExact, true>(lane, 0, 8, skip, _mm256_set1_pd(exitSum),
                                                    query.values, query.keep, lo, hi, okV);
        scaled = false;
      }
    }
    if (out == 0xFF) continue;
    alignas(32) double sum[kLanes];
    _mm256_store_pd(sum, lo);
    _mm256_store_pd(sum + 4, hi);
    double s1[kLanes], s2[kLanes], s7[kLanes], s8[kLanes];
    if (filtered) {
      // Counts in values: for a 4096 pair the same as Black / 4096.
      if constexpr (kDecode == RowDecode::Values)
        EdgeColumnSums<RowDecode::Values>(lane, mask.L, mask.R, s1, s2, s7, s8);
      else
        EdgeColumnSums<RowDecode::CountsExact>(lane, mask.L, mask.R, s1, s2, s7, s8);
    }
    for (int j = 0; j < n; ++j) {
      if (out & (1 << j)) continue;  // cannot enter
      if (filtered && !EdgeFilterPasses(s1[j], s2[j], s7[j], s8[j], mask.L, mask.R)) continue;
      const double total = scaled ? sum[j] * (1.0 / kCountScale) : sum[j];
      InsertScore(list, firstFont + static_cast<std::int32_t>(alive[g + j]), total / divisor,
                  limit);
    }
    if (list[limit - 1].Distance != bound) {
      bound = list[limit - 1].Distance;
      exitSum = ExitSum(bound, divisor);
    }
  }
  return true;
}

// Records in [first, last) (all of [0, count) readable, count >= 8).
template <bool kCounts>
__attribute__((target("avx2"))) void ScoreBlocksAvx2(const std::uint8_t* records,
                                                     std::size_t count, std::size_t first,
                                                     std::size_t last, std::int32_t firstFont,
                                                     const TEdgeMask& mask, const Query& query,
                                                     TScoreList& list, int limit) {
  double bound = list[limit - 1].Distance;
  double exitSum = ExitSum(bound, mask.Divisor());
  for (std::size_t s = first; s < last; s += kStretch) {
    const std::size_t e = std::min(last, s + kStretch);
    if constexpr (kCounts) {
      if (!ScoreStretch<RowDecode::Counts4096>(records, count, s, e, firstFont, mask, query, list,
                                               limit, bound, exitSum))
        ScoreStretch<RowDecode::CountsExact>(records, count, s, e, firstFont, mask, query, list,
                                             limit, bound, exitSum);
    } else {
      ScoreStretch<RowDecode::Values>(records, count, s, e, firstFont, mask, query, list, limit,
                                      bound, exitSum);
    }
  }
}

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

#endif

bool plainKernel = false;

}  // namespace

void UsePlainSearchKernel(bool plain) { plainKernel = plain; }

double ColumnSum(const TFeatureVector& v, int k) {
  if (k < 1 || k > 8) return 0.0;
  return ColumnSumOf(v.data(), k);
}

TEdgeMask EdgeMask(const TFeatureVector& query) {
  TEdgeMask m;
  const auto maskColumn = [&m](int k) {
    for (int row = 0; row < 8; ++row) m.Mask[(k - 1) + 8 * row] = 2;
  };
  if (ColumnSum(query, 1) == 0.0) {
    maskColumn(1);
    m.L = 1;
    if (ColumnSum(query, 2) == 0.0) {
      maskColumn(2);
      m.L = 2;
    }
  }
  if (ColumnSum(query, 8) == 0.0) {
    maskColumn(8);
    m.R = 1;
    if (ColumnSum(query, 7) == 0.0) {
      maskColumn(7);
      m.R = 2;
    }
  }
  return m;
}

bool PassesEdgeFilter(const TFeatureVector& pattern, int L, int R) {
  return PassesEdgeFilterOf(pattern.data(), L, R);
}

double PatternDistance(const TFeatureVector& query, const TFeatureVector& pattern,
                       const std::array<std::uint8_t, 64>& mask, int divisor) {
  double sum = 0.0;
  for (int i = 0; i < 64; ++i)
    if (mask[i] == 0)
      sum += std::fabs(static_cast<double>(query[i]) - static_cast<double>(pattern[i]));
  return sum / divisor;
}

double ComparePattern(const TFeatureVector& query, const TFeatureVector& pattern) {
  const TEdgeMask m = EdgeMask(query);
  if (!PassesEdgeFilter(pattern, m.L, m.R)) return kRejectedDistance;
  return PatternDistance(query, pattern, m.Mask, m.Divisor());
}

TRecordScorer::TRecordScorer(const TFeatureVector& query, const TEdgeMask& mask,
                             PatternForm form)
    : query_(query), mask_(mask), form_(form) {
  for (int i = 0; i < 64; ++i)
    for (int k = 0; k < 4; ++k) {
      queryD_[i][k] = static_cast<double>(query[i]);
      queryScaled_[i][k] = static_cast<double>(query[i]) * kCountScale;
      keepD_[i][k] = mask.Mask[i] == 0 ? std::bit_cast<double>(~std::uint64_t{0} >> 1) : 0.0;
    }
}

void TRecordScorer::Score(const std::uint8_t* records, std::size_t count, std::size_t first,
                          std::size_t last, std::int32_t firstFont, TScoreList& list,
                          int limit) const {
  limit = std::min(limit, kScorePositions);
  last = std::min(last, count);
  if (first >= last || limit < 1 || records == nullptr) return;
#ifdef ZOR_HAVE_AVX2_PATH
  if constexpr (std::endian::native == std::endian::little) {
    if (!plainKernel && HaveAvx2() && count >= static_cast<std::size_t>(kLanes)) {
      const Query q{queryD_, queryScaled_, keepD_};
      if (form_ == PatternForm::Values)
        ScoreBlocksAvx2<false>(records, count, first, last, firstFont, mask_, q, list, limit);
      else
        ScoreBlocksAvx2<true>(records, count, first, last, firstFont, mask_, q, list, limit);
      return;
    }
  }
#endif
  ScoreRecordsScalar(records, first, last, form_, firstFont, query_, mask_, list, limit);
}

void ScorePatternRecords(const std::uint8_t* records, std::size_t n, PatternForm form,
                         std::int32_t firstFont, const TFeatureVector& query,
                         const TEdgeMask& mask, TScoreList& list, int limit) {
  TRecordScorer(query, mask, form).Score(records, n, 0, n, firstFont, list, limit);
}

}  // namespace zor
