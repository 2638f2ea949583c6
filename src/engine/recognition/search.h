#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/database/pattern_file.h"
#include "engine/recognition/features.h"
#include "engine/recognition/score_table.h"

namespace zor {

// ComparePattern's answer for a pattern that the edge filter turns away;
// callers treat anything not above -1.0 as a rejection.
constexpr double kRejectedDistance = -2.0;

// Which cells of a marked character take part in the comparison: empty
// columns at the left (L) and right (R) edges, up to two each, are left out,
// because narrow characters are widened by the squared box.
struct TEdgeMask {
  std::array<std::uint8_t, 64> Mask{};  // 0 = compared, 2 = ignored
  int L = 0;
  int R = 0;
  int Divisor() const { return 64 - 8 * (L + R); }
};

// Sum of column k (1..8, left to right) in double, top row first; 0 for any
// other k.
double ColumnSum(const TFeatureVector& v, int k);
TEdgeMask EdgeMask(const TFeatureVector& query);
// False when the pattern has more than 0.2 of ink in the masked columns.
bool PassesEdgeFilter(const TFeatureVector& pattern, int L, int R);
// Mean |query - pattern| over the cells whose mask byte is 0, accumulated in
// double in cell order and divided by divisor.
double PatternDistance(const TFeatureVector& query, const TFeatureVector& pattern,
                       const std::array<std::uint8_t, 64>& mask, int divisor);
// The distance, or kRejectedDistance when the edge filter rejects the pattern.
double ComparePattern(const TFeatureVector& query, const TFeatureVector& pattern);

// Scores n consecutive 256-byte pattern records (fonts firstFont,
// firstFont + 1, ..) into list, with exactly the result of running
// PassesEdgeFilter, PatternDistance and InsertScore(limit) on each record in
// order. Fast path of the search: several records at a time, and a record
// whose partial sum already rules it out is not finished.
void ScorePatternRecords(const std::uint8_t* records, std::size_t n, PatternForm form,
                         std::int32_t firstFont, const TFeatureVector& query,
                         const TEdgeMask& mask, TScoreList& list, int limit);

// Makes ScorePatternRecords take its one-record-at-a-time path even where the
// vector path is available, so both can be checked against each other.
void UsePlainSearchKernel(bool plain);

}  // namespace zor
