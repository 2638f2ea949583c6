/*
 * Checks the pattern search from its small parts up to the record scorer. Column sums decide which
 * empty edge columns of a query are masked, the edge filter rejects patterns with ink there, and
 * the distance is the mean difference over the cells left. ComparePattern joins these steps and
 * serves as the plain definition against which the scorer is compared, with exact equality, for
 * both record forms and both kernels. The kernel choice outlives the call that makes it, so tests
 * that change it set it back afterwards.
 */
#include "engine/recognition/search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "recognition_test_support.h"

namespace zor {
namespace {

// A query with ink 0.5 everywhere except in the listed columns (1..8).
TFeatureVector QueryWithEmptyColumns(const std::set<int>& empty) {
  TFeatureVector q;
  for (int i = 0; i < 64; ++i) q[i] = empty.count(i % 8 + 1) ? 0.0f : 0.5f;
  return q;
}

TEST(ColumnSum, AddsTheEightCellsOfAColumn) {
  TFeatureVector v;
  // Each cell holds its own index, so each column has a different sum: column 1 gives 0 + 8 + ...
  // + 56 = 224, and each further column 8 more. Such whole numbers are exact in float, hence the
  // exact comparison.
  for (int i = 0; i < 64; ++i) v[i] = static_cast<float>(i);
  for (int k = 1; k <= 8; ++k) {
    double expected = 0;
    for (int row = 0; row < 8; ++row) expected += row * 8 + (k - 1);
    EXPECT_EQ(ColumnSum(v, k), expected) << "column " << k;
  }
  // Columns outside 1..8 sum to zero instead of reading beyond the vector.
  EXPECT_EQ(ColumnSum(v, 0), 0.0);
  EXPECT_EQ(ColumnSum(v, 9), 0.0);
}

// L and R are the widths of the masked strips at the left and right edge; the divisor is the
// number of cells left, 64 - 8 * (L + R), so L = 2 and R = 1 give 40.
struct MaskCase {
  std::set<int> emptyColumns;
  int L, R, divisor;
};

class EdgeMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(EdgeMaskTest, MasksOnlyEdgeColumnsInOrder) {
  const MaskCase& c = GetParam();
  const TEdgeMask m = EdgeMask(QueryWithEmptyColumns(c.emptyColumns));
  EXPECT_EQ(m.L, c.L);
  EXPECT_EQ(m.R, c.R);
  EXPECT_EQ(m.Divisor(), c.divisor);
  for (int i = 0; i < 64; ++i) {
    const int col = i % 8 + 1;
    const bool masked = col <= c.L || col > 8 - c.R;
    // A masked cell holds 2, not 1, so code that uses Mask should test for non-zero or for this
    // exact value.
    EXPECT_EQ(m.Mask[i], masked ? 2 : 0) << "cell " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EdgeMaskTest,
    ::testing::Values(MaskCase{{}, 0, 0, 64}, MaskCase{{1}, 1, 0, 56}, MaskCase{{1, 2}, 2, 0, 48},
                      MaskCase{{1, 2, 3}, 2, 0, 48},  // never more than two
                      MaskCase{{2}, 0, 0, 64},        // column 2 only counts after column 1
                      MaskCase{{8}, 0, 1, 56}, MaskCase{{7, 8}, 0, 2, 48}, MaskCase{{7}, 0, 0, 64},
                      MaskCase{{1, 2, 8}, 2, 1, 40}, MaskCase{{1, 2, 7, 8}, 2, 2, 32},
                      MaskCase{{1, 2, 3, 4, 5, 6, 7, 8}, 2, 2, 32}));

TEST(EdgeMask, AColumnWithAnyInkIsNotEmpty) {
  TFeatureVector q = QueryWithEmptyColumns({1, 8});
  // Cell 56 is row 8, column 1. One faint cell is enough to make the column's sum positive, so the
  // left edge stays unmasked while the right one is still masked.
  q[56] = 1e-7f;  // bottom-left cell, the faintest ink
  const TEdgeMask m = EdgeMask(q);
  EXPECT_EQ(m.L, 0);
  EXPECT_EQ(m.R, 1);
}

struct FilterCase {
  int L, R;
  std::vector<std::pair<int, float>> ink;  // (cell, value) on an otherwise empty pattern
  bool passes;
};

class EdgeFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(EdgeFilterTest, RejectsInkAboveAFifthInMaskedColumns) {
  TFeatureVector p{};
  for (const auto& [cell, v] : GetParam().ink) p[cell] = v;
  EXPECT_EQ(PassesEdgeFilter(p, GetParam().L, GetParam().R), GetParam().passes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EdgeFilterTest,
    ::testing::Values(
        FilterCase{0, 0, {{0, 1.0f}, {7, 1.0f}}, true},          // no mask, anything passes
        FilterCase{2, 2, {{0, 0.125f}, {9, 0.125f}}, false},     // 0.25 over the left pair
        FilterCase{2, 2, {{0, 0.125f}, {9, 0.0625f}}, true},     // 0.1875
        FilterCase{1, 0, {{1, 0.9f}, {8, 0.125f}}, true},        // column 2 is not looked at
        FilterCase{1, 0, {{8, 0.125f}, {16, 0.125f}}, false},    // column 1 sums to 0.25
        FilterCase{0, 1, {{6, 0.9f}, {15, 0.125f}}, true},
        FilterCase{0, 1, {{7, 0.25f}}, false},
        FilterCase{0, 2, {{6, 0.125f}, {63, 0.125f}}, false},    // columns 7 and 8 together
        FilterCase{2, 1, {{6, 0.5f}}, true},                     // column 7 free when R = 1
        FilterCase{2, 1, {{1, 0.25f}}, false}));

TEST(PatternDistance, IsTheMeanOverComparedCellsOnly) {
  const TFeatureVector q = QueryWithEmptyColumns({1, 2, 7, 8});
  TFeatureVector p;
  for (int i = 0; i < 64; ++i) p[i] = 0.25f;
  const TEdgeMask m = EdgeMask(q);
  // 32 compared cells, each |0.5 - 0.25|; the masked ones would add 0.25.
  EXPECT_EQ(PatternDistance(q, p, m.Mask, m.Divisor()), 0.25);
  // NaN in the masked cells would spread through any sum that touched them, so an unchanged result
  // proves they are left out of the arithmetic altogether.
  TFeatureVector wild = p;
  for (int i = 0; i < 64; ++i)
    if (m.Mask[i]) wild[i] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(PatternDistance(q, wild, m.Mask, m.Divisor()), 0.25);
  EXPECT_EQ(PatternDistance(q, q, m.Mask, m.Divisor()), 0.0);
}

TEST(ComparePattern, RejectsThroughTheEdgeFilter) {
  const TFeatureVector q = QueryWithEmptyColumns({1, 2, 7, 8});
  TFeatureVector narrow{};
  // Ink stands only in columns 3 to 6, exactly where the query has its own, so the distance is
  // zero.
  for (int i = 0; i < 64; ++i) narrow[i] = (i % 8 >= 2 && i % 8 <= 5) ? 0.5f : 0.0f;
  TFeatureVector wide = narrow;
  // This cell is masked and would not change the distance; only the filter can tell the two
  // patterns apart, because 0.25 is above 0.2.
  wide[0] = 0.25f;
  EXPECT_EQ(ComparePattern(q, narrow), 0.0);
  EXPECT_EQ(ComparePattern(q, wide), kRejectedDistance);
}

// ---- the fast path against the plain definition ----

// Odd: unusual cells anywhere; OddLow: only in the bottom half, so that a
// record can look ordinary in its first rows and turn odd later.
enum class Kind { Typical, Odd, OddLow };

// Makes one encoded record from the generator's next numbers. The result depends on how many
// numbers were drawn before, so adding or moving a draw changes every later record of a case.
std::string RandomRecord(std::mt19937& rng, PatternForm form, Kind kind, const TFeatureVector& q) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_int_distribution<int> pick(0, 99);
  std::uniform_int_distribution<int> counts(0, 4096);
  // About three records in ten lie close to the query, so that small distances compete for places;
  // the rest are uniform noise.
  const bool nearQuery = pick(rng) < 30;
  if (form == PatternForm::Values) {
    TFeatureVector v;
    for (int i = 0; i < 64; ++i) {
      v[i] = nearQuery ? std::clamp(q[i] + (unit(rng) - 0.5f) * 0.05f, 0.0f, 1.0f) : unit(rng);
      // Of the cells open to odd values, about 2% become NaN, 1% infinity, 3% -1.0 and 2%
      // subnormal.
      if (kind == Kind::Odd || (kind == Kind::OddLow && i >= 32)) {
        const int r = pick(rng);
        if (r < 2) v[i] = std::numeric_limits<float>::quiet_NaN();
        else if (r < 3) v[i] = std::numeric_limits<float>::infinity();
        else if (r < 6) v[i] = -1.0f;
        else if (r < 8) v[i] = 1e-40f;  // subnormal
      }
      // This comes after the odd values and may overwrite them, since a NaN or large value in a
      // masked column would affect the filter.
      if (q[i] == 0.0f && pick(rng) < 70) v[i] = 0.0f;  // let some pass the filter
    }
    return test::ValuesRecordBytes(v);
  }
  TFeatureCounts c;
  for (int i = 0; i < 64; ++i) {
    // The random term runs from 0 / 64 - 32 to 4096 / 64 - 32, so a near record differs from the
    // query by at most 32 points per cell, apart from the truncation of q[i] * 4096.
    int b = nearQuery ? std::clamp(static_cast<int>(q[i] * 4096) + counts(rng) / 64 - 32, 0, 4096)
                      : counts(rng);
    if (q[i] == 0.0f && pick(rng) < 70) b = 0;
    c[i] = TCellCount{static_cast<std::int16_t>(b), static_cast<std::int16_t>(4096 - b)};
    // Here the odd counts come last and may replace a blanked cell. 30000 + 30000 is 60000, which
    // reads as -5536 in 16 signed bits.
    if (kind == Kind::Odd || (kind == Kind::OddLow && i >= 32)) {
      const int r = pick(rng);
      if (r < 3) c[i] = TCellCount{0, 0};                 // no points: -1.0
      else if (r < 5) c[i] = TCellCount{30000, 30000};    // sum wraps in 16 bits
      else if (r < 7) c[i] = TCellCount{-5, 1000};
      else if (r < 9) c[i] = TCellCount{static_cast<std::int16_t>(b), 17};
    }
  }
  return test::CountsRecordBytes(c);
}

TFeatureVector RandomQuery(std::mt19937& rng, const std::set<int>& emptyColumns) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  TFeatureVector q;
  for (int i = 0; i < 64; ++i) q[i] = emptyColumns.count(i % 8 + 1) ? 0.0f : unit(rng);
  return q;
}

// The slow but obvious way: decode each record, compare it as a whole and insert it in record
// order. Record r stands for font firstFont + r, and a trailing partial record is ignored by the
// division.
void ReferenceScores(const std::string& bytes, PatternForm form, std::int32_t firstFont,
                     const TFeatureVector& q, TScoreList& list, int limit) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t n = bytes.size() / kPatternRecordSize;
  for (std::size_t r = 0; r < n; ++r) {
    const double d = ComparePattern(q, DecodePatternRecord(data + r * kPatternRecordSize, form));
    // Written as "greater than", the test also drops a NaN distance, for which every ordered
    // comparison is false.
    if (d > -1.0) InsertScore(list, firstFont + static_cast<std::int32_t>(r), d, limit);
  }
}

struct KernelCase {
  bool plain;
  PatternForm form;
  Kind kind;
  std::set<int> emptyColumns;
  int records;
  int limit;
};

class ScorePatternRecordsTest : public ::testing::TestWithParam<KernelCase> {
 protected:
  // Runs even after a failed assertion, so a plain-kernel case cannot leave its choice behind for
  // the next test.
  void TearDown() override { UsePlainSearchKernel(false); }
};

TEST_P(ScorePatternRecordsTest, MatchesThePlainDefinitionExactly) {
  const KernelCase& c = GetParam();
  UsePlainSearchKernel(c.plain);
  // The seed leaves out kernel, form and kind, so both kernels get identical bytes for otherwise
  // equal cases and a failure can be repeated. For 300 records and two empty columns it is 1234 +
  // 2100 + 2 = 3336.
  std::mt19937 rng(1234u + static_cast<unsigned>(c.records) * 7u + c.emptyColumns.size());
  const TFeatureVector q = RandomQuery(rng, c.emptyColumns);
  std::string bytes;
  std::vector<std::string> recs;
  for (int r = 0; r < c.records; ++r) {
    // Every fifth record repeats an earlier one, and some are the query
    // itself, so equal distances occur and their order shows.
    if (!recs.empty() && r % 5 == 4) {
      recs.push_back(recs[rng() % recs.size()]);
    } else if (r % 97 == 13) {
      recs.push_back(c.form == PatternForm::Values ? test::ValuesRecordBytes(q)
                                                   : test::CountsRecordBytes([&] {
                                                       TFeatureCounts k;
                                                       for (int i = 0; i < 64; ++i) {
                                                         // The cast truncates, so in the counts form the copy
                                                         // of the query can be off by just under 1/4096 per
                                                         // cell and its distance need not be zero.
                                                         const int b = static_cast<int>(q[i] * 4096);
                                                         k[i] = {static_cast<std::int16_t>(b),
                                                                 static_cast<std::int16_t>(4096 - b)};
                                                       }
                                                       return k;
                                                     }()));
    } else {
      recs.push_back(RandomRecord(rng, c.form, c.kind, q));
    }
    bytes += recs.back();
  }
  const TEdgeMask mask = EdgeMask(q);
  TScoreList expected{};
  // Fonts start at 1000, so a scorer that forgot the first font or counted from the wrong record
  // would show in the numbers.
  ReferenceScores(bytes, c.form, 1000, q, expected, c.limit);

  // In one go.
  TScoreList whole{};
  ScorePatternRecords(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                      bytes.size() / kPatternRecordSize, c.form, 1000, q, mask, whole, c.limit);
  EXPECT_EQ(whole, expected);

  // In uneven pieces, as the search hands them over between progress points.
  const TRecordScorer scorer(q, mask, c.form);
  TScoreList pieces{};
  std::size_t r = 0;
  const std::size_t n = bytes.size() / kPatternRecordSize;
  while (r < n) {
    // Pieces hold 1 to 23 records, cut short at the end. Data pointer, total and first font stay
    // the same for each call; only the range moves, so record r is font 1000 + r whichever piece
    // holds it.
    const std::size_t len = std::min<std::size_t>(n - r, 1 + rng() % 23);
    scorer.Score(reinterpret_cast<const std::uint8_t*>(bytes.data()), n, r, r + len, 1000, pieces,
                 c.limit);
    r += len;
  }
  EXPECT_EQ(pieces, expected);
  // With few records the edge filter may reject all of them, so an empty list is a fair result
  // there; with 300 it would mean the comparison proved nothing.
  if (c.records == 300) {
    EXPECT_NE(expected[0].Font, kNoFont) << "the case should score something";
  }
}

// Crosses both kernels, both forms, three kinds, seven masks and five record counts, 420 cases in
// all. The small counts lie around eight and, with limit 40, cannot fill the list; 300 records
// with limit 36 can, so entries are also pushed out.
std::vector<KernelCase> KernelCases() {
  std::vector<KernelCase> out;
  const std::vector<std::set<int>> masks = {{}, {1}, {1, 2}, {8}, {7, 8}, {1, 2, 8}, {1, 2, 7, 8}};
  for (const bool plain : {false, true})
    for (const PatternForm form : {PatternForm::Counts, PatternForm::Values})
      for (const Kind kind : {Kind::Typical, Kind::Odd, Kind::OddLow})
        for (const auto& m : masks)
          for (const int records : {1, 7, 8, 9, 300})
            out.push_back({plain, form, kind, m, records, records == 300 ? 36 : 40});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScorePatternRecordsTest, ::testing::ValuesIn(KernelCases()));

// Once the list is full, a record enters only if its sum stays below the
// 36th entry's; a record whose whole difference lies in a few cells tests
// that the scorer gives up on a record only when it truly cannot enter,
// wherever the difference lies. Fonts 0..35 fill the list with one distance
// (256 units of 1/4096 over the record); each probe then has 255, 256 or 257
// units in the given cells: only those below get in, in record order ahead
// of the fillers.
struct NearBoundCase {
  const char* name;
  std::vector<int> cells;
};

class NearBoundTest : public ::testing::TestWithParam<NearBoundCase> {
 protected:
  void TearDown() override { UsePlainSearchKernel(false); }
};

TEST_P(NearBoundTest, EntersExactlyWhenBelowTheLastEntry) {
  const auto counts = [](const std::vector<int>& cells, int units) {
    TFeatureCounts c = test::UniformCounts(2048);
    const int n = static_cast<int>(cells.size());
    for (int k = 0; k < n; ++k) {
      // Spreads the units evenly and gives the remainder to the first cells: 255 over 16 cells is
      // 15 each plus one more for the first 15. The total is exact whichever cells are chosen.
      const int b = 2048 + units / n + (k < units % n ? 1 : 0);
      c[cells[k]] = {static_cast<std::int16_t>(b), static_cast<std::int16_t>(4096 - b)};
    }
    return c;
  };
  std::vector<int> all(64);
  for (int i = 0; i < 64; ++i) all[i] = i;
  // Each filler is 256 / 64 = 4 units off in each cell, so no single row of it stands out.
  std::vector<TFeatureCounts> recs(36, counts(all, 256));
  // The probes are records 36 to 47 in the repeating order 257, 255, 256, so those with 255 units
  // are 37, 40, 43 and 46.
  for (int probe = 0; probe < 4; ++probe)
    for (const int units : {257, 255, 256}) recs.push_back(counts(GetParam().cells, units));
  TFeatureVector q;
  // Ink everywhere means no masked columns and a divisor of 64.
  q.fill(0.5f);
  const TEdgeMask mask = EdgeMask(q);

  for (const PatternForm form : {PatternForm::Counts, PatternForm::Values}) {
    std::string bytes;
    for (const auto& c : recs)
      bytes += form == PatternForm::Counts ? test::CountsRecordBytes(c)
                                           : test::ValuesRecordBytes(CountsToFeatures(c));
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t n = recs.size();
    for (const bool plain : {false, true}) {
      UsePlainSearchKernel(plain);
      const TRecordScorer scorer(q, mask, form);
      TScoreList list{};
      // The first call fills the list with the fillers, so the second starts with a full list and
      // the bound applies from its first record.
      scorer.Score(data, n, 0, 36, 0, list, kSearchPositions);
      scorer.Score(data, n, 36, n, 0, list, kSearchPositions);
      const std::string where = std::string(form == PatternForm::Counts ? "counts" : "values") +
                                (plain ? ", plain" : ", vector");
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(list[k].Font, 36 + 3 * k + 1) << where << ", position " << k + 1;
        // 255 / 4096 / 64 only divides by powers of two, so it is exact in a double and can be
        // compared without a tolerance.
        EXPECT_EQ(list[k].Distance, 255.0 / 4096.0 / 64.0) << where;
      }
      // The four probes that got in push out the last four fillers; fonts 0 to 31 follow in their
      // old order.
      for (int k = 4; k < kSearchPositions; ++k)
        EXPECT_EQ(list[k].Font, k - 4) << where << ", position " << k + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, NearBoundTest,
    ::testing::Values(
        NearBoundCase{"TopTwoRows", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        NearBoundCase{"OneCell", {0}},
        NearBoundCase{"ThirdRow", {16, 17, 18, 19, 20, 21, 22, 23}},
        NearBoundCase{"LastCell", {63}},
        NearBoundCase{"LeftColumn", {0, 8, 16, 24, 32, 40, 48, 56}}),
    [](const ::testing::TestParamInfo<NearBoundCase>& info) {
      return std::string(info.param.name);
    });

TEST(ScorePatternRecords, CountsAreConvertedAsCountsToFeaturesDoes) {
  // Single records with one odd cell each: the distance to an all-zero query
  // without masked columns is the mean of the converted values' magnitudes.
  const std::vector<TCellCount> cells = {{0, 0},     {4096, 0}, {1024, 3072}, {30000, 30000},
                                         {-5, 1000}, {7, 17},   {-4096, 0},   {32767, 1},
                                         {-30720, -30720} /* sum wraps to 4096 */};
  for (const bool plain : {false, true}) {
    UsePlainSearchKernel(plain);
    for (const TCellCount cell : cells) {
      TFeatureCounts c = test::UniformCounts(2048);
      c[10] = cell;
      TFeatureVector q;
      // The query equals the other 63 cells, so they add nothing and the odd cell alone makes the
      // distance: {4096, 0} converts to 1.0 and gives 0.5 / 64 = 0.0078125.
      q.fill(0.5f);
      TScoreList list{};
      const std::string bytes = test::CountsRecordBytes(c);
      ScorePatternRecords(reinterpret_cast<const std::uint8_t*>(bytes.data()), 1, PatternForm::Counts,
                          0, q, EdgeMask(q), list, 36);
      const TFeatureVector v = CountsToFeatures(c);
      double sum = 0;
      for (int i = 0; i < 64; ++i) sum += std::fabs(0.5 - static_cast<double>(v[i]));
      const double d = sum / 64;
      // A distance of 2.0 or more never enters a list, so in that case the list must stay empty.
      if (d < 2.0) {
        EXPECT_EQ(list[0].Distance, d) << cell.Black << "," << cell.White;
      } else {
        EXPECT_EQ(list[0].Font, kNoFont);
      }
    }
  }
  // There is no fixture here to restore the kernel, so the test does it itself.
  UsePlainSearchKernel(false);
}

}  // namespace
}  // namespace zor
