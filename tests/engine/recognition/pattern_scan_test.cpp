#include "engine/recognition/pattern_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "recognition_test_support.h"

namespace zor {
namespace {

// Records drawn from a handful of patterns, so that equal distances are
// everywhere and the order of arrival decides, with random ones and some
// that no distance can be taken of (NaN cells) in between.
std::string MakeFile(int records, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<TFeatureVector> few(5);
  for (auto& v : few)
    for (auto& x : v) x = unit(rng);
  std::string bytes;
  for (int r = 0; r < records; ++r) {
    TFeatureVector v;
    const unsigned kind = rng() % 10;
    if (kind < 6) {
      v = few[rng() % few.size()];
    } else {
      for (auto& x : v) x = unit(rng);
      if (kind == 9) v[rng() % 64] = std::numeric_limits<float>::quiet_NaN();
    }
    bytes += test::ValuesRecordBytes(v);
  }
  return bytes;
}

TScoreList Reference(const std::string& bytes, std::size_t count, const TFeatureVector& q, int limit) {
  TScoreList list{};
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t n = std::min(count, bytes.size() / kPatternRecordSize);
  for (std::size_t r = 0; r < n; ++r) {
    const double d = ComparePattern(q, DecodePatternRecord(data + r * kPatternRecordSize, PatternForm::Values));
    if (d > -1.0) InsertScore(list, static_cast<std::int32_t>(r), d, limit);
  }
  return list;
}

struct ScanCase {
  int threads;
  std::size_t piece;
  int records;        // in the file
  std::size_t count;  // asked for
  int limit;
};

class PatternScanTest : public ::testing::TestWithParam<ScanCase> {};

// Whatever the threads and pieces, the list is the one-by-one loop's, and
// the calling thread hears of every piece in order.
TEST_P(PatternScanTest, EqualsTheRecordByRecordLoop) {
  const ScanCase& c = GetParam();
  test::Sandbox box;
  const std::string bytes = MakeFile(c.records, static_cast<unsigned>(c.records * 7 + c.threads));
  box.writeFile("a0", bytes + std::string(100, '\x02'));
  const PatternFileReader file((box / "a0").string(), PatternForm::Values);
  std::mt19937 rng(3);
  TFeatureVector q;
  for (auto& x : q) x = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
  q[0] = q[8] = q[16] = 0.0f;  // not a whole empty column: no edge mask
  const TRecordScorer scorer(q, EdgeMask(q), PatternForm::Values);

  TPatternScanner scanner(c.threads, c.piece);
  ASSERT_EQ(scanner.Threads(), c.threads);
  const std::size_t end = std::min<std::size_t>(c.count, static_cast<std::size_t>(c.records));
  for (int round = 0; round < 2; ++round) {  // the same scanner again
    TScoreList list{};
    std::vector<std::size_t> told;
    EXPECT_TRUE(scanner.Scan(file, scorer, c.count, list, c.limit, [&](std::size_t scored) {
      told.push_back(scored);
      return true;
    }));
    EXPECT_EQ(list, Reference(bytes, c.count, q, c.limit));
    std::vector<std::size_t> expected;
    for (std::size_t s = c.piece; s < end + c.piece; s += c.piece) expected.push_back(std::min(s, end));
    if (end == 0) expected.clear();
    // Several pieces may be merged at once; each report is a piece boundary.
    for (const std::size_t t : told) EXPECT_NE(std::find(expected.begin(), expected.end(), t), expected.end()) << t;
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(std::adjacent_find(told.begin(), told.end()), told.end());
    EXPECT_EQ(told.empty() ? 0 : told.back(), end);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PatternScanTest,
                         ::testing::Values(ScanCase{1, 16, 333, 333, 36}, ScanCase{2, 16, 333, 333, 36},
                                           ScanCase{5, 16, 333, 333, 36}, ScanCase{3, 7, 500, 400, 36},
                                           ScanCase{4, 16, 200, 1000, 36}, ScanCase{4, 16, 17, 17, 40},
                                           ScanCase{4, 16, 16, 16, 36}, ScanCase{3, 1, 60, 60, 5},
                                           ScanCase{2, 16, 0, 100, 36}, ScanCase{3, 64, 5000, 5000, 36}));

TEST(PatternScan, StopsWhenToldAndCarriesExceptionsToTheCaller) {
  test::Sandbox box;
  const std::string bytes = MakeFile(4000, 11);
  box.writeFile("a0", bytes);
  const PatternFileReader file((box / "a0").string(), PatternForm::Values);
  TFeatureVector q;
  q.fill(0.5f);
  const TRecordScorer scorer(q, EdgeMask(q), PatternForm::Values);
  TPatternScanner scanner(4, 16);

  TScoreList list{};
  std::vector<std::size_t> told;
  EXPECT_FALSE(scanner.Scan(file, scorer, 4000, list, 36, [&](std::size_t scored) {
    told.push_back(scored);
    return scored < 1000;
  }));
  // Nothing is reported after the answer that stopped the scan (how far the
  // other threads had got by then depends on the moment).
  ASSERT_FALSE(told.empty());
  EXPECT_GE(told.back(), 1000u);
  EXPECT_EQ(std::count_if(told.begin(), told.end(), [](std::size_t s) { return s >= 1000; }), 1);

  list = {};
  EXPECT_THROW(scanner.Scan(file, scorer, 4000, list, 36,
                            [](std::size_t scored) -> bool {
                              if (scored >= 500) throw std::runtime_error("window gone");
                              return true;
                            }),
               std::runtime_error);

  // Nothing of either is left behind.
  list = {};
  EXPECT_TRUE(scanner.Scan(file, scorer, 4000, list, 36, [](std::size_t) { return true; }));
  EXPECT_EQ(list, Reference(bytes, 4000, q, 36));
}

}  // namespace
}  // namespace zor
