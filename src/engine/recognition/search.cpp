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
    const TFeatureVector v =
        form == PatternForm::Values ? DecodeFeatures(rec) : CountsToFeatures(DecodeCounts(rec));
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

// Eight records side by side: each row of eight cells is decoded, transposed
// so that one register holds one cell of all eight records, and added to
// eight independent sums in double, each still in cell order.

// Any counts: CellValue exactly, a zero sum giving -1.0.
__attribute__((target("avx2"))) inline __m256 CountsRowExact(__m256i x) {
  const __m256i b = _mm256_srai_epi32(_mm256_slli_epi32(x, 16), 16);
  const __m256i w = _mm256_srai_epi32(x, 16);
  const __m256i s = _mm256_srai_epi32(_mm256_slli_epi32(_mm256_add_epi32(b, w), 16), 16);
  const __m256 zero = _mm256_castsi256_ps(_mm256_cmpeq_epi32(s, _mm256_setzero_si256()));
  const __m256 fs = _mm256_blendv_ps(_mm256_cvtepi32_ps(s), _mm256_set1_ps(1.0f), zero);
  return _mm256_blendv_ps(_mm256_div_ps(_mm256_cvtepi32_ps(b), fs), _mm256_set1_ps(-1.0f), zero);
}

// Counts whose 16-bit sum is 4096, as the cell count writes them: dividing by
// a power of two is exact, so multiplying gives the same value. ok collects
// whether every cell really had that sum.
__attribute__((target("avx2"))) inline __m256 CountsRow4096(__m256i x, __m256i& ok) {
  const __m256i b = _mm256_srai_epi32(_mm256_slli_epi32(x, 16), 16);
  // Black + White without wrapping; a pair that reaches 4096 only by
  // wrapping is left to the exact reading.
  const __m256i s = _mm256_madd_epi16(x, _mm256_set1_epi16(1));
  ok = _mm256_and_si256(ok, _mm256_cmpeq_epi32(s, _mm256_set1_epi32(4096)));
  // Black itself: the caller works on 4096 times the values, which scaling
  // by a power of two keeps exact through every rounding of the sum.
  return _mm256_cvtepi32_ps(b);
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

// |p - q| (the same as |q - p|, exactly) with the sign bit and, for an
// ignored cell, everything cleared by one mask: an ignored cell adds +0.0,
// which leaves a non-negative sum unchanged, NaN patterns included.
__attribute__((target("avx2"))) inline void AddCell(__m256 cell, const double* q,
                                                    const double* keepAbs, __m256d& lo,
                                                    __m256d& hi) {
  const __m256d qv = _mm256_load_pd(q);
  const __m256d kv = _mm256_load_pd(keepAbs);
  const __m256d plo = _mm256_cvtps_pd(_mm256_castps256_ps128(cell));
  const __m256d phi = _mm256_cvtps_pd(_mm256_extractf128_ps(cell, 1));
  lo = _mm256_add_pd(lo, _mm256_and_pd(_mm256_sub_pd(plo, qv), kv));
  hi = _mm256_add_pd(hi, _mm256_and_pd(_mm256_sub_pd(phi, qv), kv));
}

__attribute__((target("avx2"))) inline void AddColumn(__m256 cell, __m256d& lo, __m256d& hi) {
  lo = _mm256_add_pd(lo, _mm256_cvtps_pd(_mm256_castps256_ps128(cell)));
  hi = _mm256_add_pd(hi, _mm256_cvtps_pd(_mm256_extractf128_ps(cell, 1)));
}

constexpr int kLanes = 8;

struct BlockSums {
  __m256d acc[2];
  __m256d col1[2], col2[2], col7[2], col8[2];
};

enum class RowDecode { Values, Counts4096, CountsExact };

// One block: true when every lane still to be scored has reached exitSum
// (none of them can enter), else false with the full sums in out. For
// Counts4096, ok reports whether that reading was right for every cell used.
template <RowDecode kDecode>
__attribute__((target("avx2"))) inline bool SumBlock(const std::uint8_t* blk, int L, int R,
                                                     int skip, __m256d exitV,
                                                     const double (*queryD)[4],
                                                     const double (*keepD)[4], BlockSums& out,
                                                     bool& ok) {
  __m256d accLo = _mm256_setzero_pd(), accHi = _mm256_setzero_pd();
  __m256d c1Lo = accLo, c1Hi = accLo, c2Lo = accLo, c2Hi = accLo;
  __m256d c7Lo = accLo, c7Hi = accLo, c8Lo = accLo, c8Hi = accLo;
  __m256i okV = _mm256_set1_epi32(-1);
  const bool filtered = L != 0 || R != 0;
  bool exited = false;
  for (int row = 0; row < 8; ++row) {
    __m256 rows[kLanes];
    __m256 cells[8];
    for (int j = 0; j < kLanes; ++j) {
      const std::uint8_t* p = blk + j * kPatternRecordSize + row * 32;
      if constexpr (kDecode == RowDecode::Values) {
        rows[j] = _mm256_loadu_ps(reinterpret_cast<const float*>(p));
      } else {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        if constexpr (kDecode == RowDecode::Counts4096)
          rows[j] = CountsRow4096(x, okV);
        else
          rows[j] = CountsRowExact(x);
      }
    }
    Transpose8(rows, cells);
    for (int c = 0; c < 8; ++c) AddCell(cells[c], queryD[row * 8 + c], keepD[row * 8 + c], accLo, accHi);
    if (filtered) {
      if (L >= 1) AddColumn(cells[0], c1Lo, c1Hi);
      if (L == 2) AddColumn(cells[1], c2Lo, c2Hi);
      if (R == 2) AddColumn(cells[6], c7Lo, c7Hi);
      if (R >= 1) AddColumn(cells[7], c8Lo, c8Hi);
    }
    const int doneLo = _mm256_movemask_pd(_mm256_cmp_pd(accLo, exitV, _CMP_GE_OQ));
    const int doneHi = _mm256_movemask_pd(_mm256_cmp_pd(accHi, exitV, _CMP_GE_OQ));
    if ((doneLo | (doneHi << 4) | skip) == 0xFF) {
      exited = true;
      break;
    }
  }
  if constexpr (kDecode == RowDecode::Counts4096) {
    ok = _mm256_movemask_ps(_mm256_castsi256_ps(okV)) == 0xFF;
    const __m256d unscale = _mm256_set1_pd(1.0 / 4096.0);
    accLo = _mm256_mul_pd(accLo, unscale);
    accHi = _mm256_mul_pd(accHi, unscale);
    c1Lo = _mm256_mul_pd(c1Lo, unscale);
    c1Hi = _mm256_mul_pd(c1Hi, unscale);
    c2Lo = _mm256_mul_pd(c2Lo, unscale);
    c2Hi = _mm256_mul_pd(c2Hi, unscale);
    c7Lo = _mm256_mul_pd(c7Lo, unscale);
    c7Hi = _mm256_mul_pd(c7Hi, unscale);
    c8Lo = _mm256_mul_pd(c8Lo, unscale);
    c8Hi = _mm256_mul_pd(c8Hi, unscale);
  } else {
    ok = true;
  }
  out.acc[0] = accLo;
  out.acc[1] = accHi;
  out.col1[0] = c1Lo;
  out.col1[1] = c1Hi;
  out.col2[0] = c2Lo;
  out.col2[1] = c2Hi;
  out.col7[0] = c7Lo;
  out.col7[1] = c7Hi;
  out.col8[0] = c8Lo;
  out.col8[1] = c8Hi;
  return exited;
}

// Records block .. block + 7 (all readable); lanes outside [first, last)
// are carried along but neither finish a block early nor get scored.
template <bool kCounts>
__attribute__((target("avx2"))) void ScoreBlocksAvx2(
    const std::uint8_t* records, std::size_t count, std::size_t first, std::size_t last,
    std::int32_t firstFont, const TEdgeMask& mask, const double (*queryD)[4],
    const double (*query4096)[4], const double (*keepD)[4], TScoreList& list, int limit) {
  const int divisor = mask.Divisor();
  const int L = mask.L;
  const int R = mask.R;
  const bool filtered = L != 0 || R != 0;

  double bound = list[limit - 1].Distance;
  double exitSum = ExitSum(bound, divisor);

  std::size_t cur = first;
  while (cur < last) {
    // The last block of a range is moved back over records already done
    // rather than read past the range's end.
    const std::size_t block = std::min(cur, count - kLanes);
    int skip = 0;  // lanes not to score
    for (int j = 0; j < kLanes; ++j)
      if (block + j < cur || block + j >= last) skip |= 1 << j;
    const std::uint8_t* blk = records + block * kPatternRecordSize;
    cur = block + kLanes;

    const __m256d exitV = _mm256_set1_pd(exitSum);
    BlockSums sums;
    bool ok = true;
    bool out;
    if constexpr (kCounts) {
      out = SumBlock<RowDecode::Counts4096>(blk, L, R, skip,
                                            _mm256_mul_pd(exitV, _mm256_set1_pd(4096.0)),
                                            query4096, keepD, sums, ok);
      if (!ok) out = SumBlock<RowDecode::CountsExact>(blk, L, R, skip, exitV, queryD, keepD, sums, ok);
    } else {
      out = SumBlock<RowDecode::Values>(blk, L, R, skip, exitV, queryD, keepD, sums, ok);
    }
    if (out) continue;
    alignas(32) double acc[8], s1[8], s2[8], s7[8], s8[8];
    _mm256_store_pd(acc, sums.acc[0]);
    _mm256_store_pd(acc + 4, sums.acc[1]);
    _mm256_store_pd(s1, sums.col1[0]);
    _mm256_store_pd(s1 + 4, sums.col1[1]);
    _mm256_store_pd(s2, sums.col2[0]);
    _mm256_store_pd(s2 + 4, sums.col2[1]);
    _mm256_store_pd(s7, sums.col7[0]);
    _mm256_store_pd(s7 + 4, sums.col7[1]);
    _mm256_store_pd(s8, sums.col8[0]);
    _mm256_store_pd(s8 + 4, sums.col8[1]);
    for (int j = 0; j < kLanes; ++j) {
      if (skip & (1 << j)) continue;
      if (filtered && !EdgeFilterPasses(s1[j], s2[j], s7[j], s8[j], L, R)) continue;
      InsertScore(list, firstFont + static_cast<std::int32_t>(block + j), acc[j] / divisor, limit);
    }
    if (list[limit - 1].Distance != bound) {
      bound = list[limit - 1].Distance;
      exitSum = ExitSum(bound, divisor);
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
      query4096_[i][k] = static_cast<double>(query[i]) * 4096.0;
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
      if (form_ == PatternForm::Values)
        ScoreBlocksAvx2<false>(records, count, first, last, firstFont, mask_, queryD_, query4096_,
                               keepD_, list,
                               limit);
      else
        ScoreBlocksAvx2<true>(records, count, first, last, firstFont, mask_, queryD_, query4096_,
                               keepD_, list,
                              limit);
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
