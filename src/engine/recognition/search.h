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

// The search's fast path over pattern records in memory: several records at a
// time, and a record whose partial sum already rules it out is not finished.
// Its result is exactly that of PassesEdgeFilter, PatternDistance and
// InsertScore(limit) run on each record in order. Set up once per character.
class TRecordScorer {
 public:
  TRecordScorer(const TFeatureVector& query, const TEdgeMask& mask, PatternForm form);

  // Scores records first .. last - 1 of the count records at `records` (all
  // of which may be read) as fonts firstFont + record number.
  void Score(const std::uint8_t* records, std::size_t count, std::size_t first, std::size_t last,
             std::int32_t firstFont, TScoreList& list, int limit) const;

 private:
  TFeatureVector query_;
  TEdgeMask mask_;
  PatternForm form_;
  // Per cell, four copies for the vector path: the query value in double and
  // a mask that clears the sign bit of a compared cell and all of an ignored one.
  alignas(32) double queryD_[64][4];
  alignas(32) double keepD_[64][4];
  // The query times 2^28, for counts read as whole numbers.
  alignas(32) double queryScaled_[64][4];
};

// Scores n consecutive records as fonts firstFont, firstFont + 1, ..
void ScorePatternRecords(const std::uint8_t* records, std::size_t n, PatternForm form,
                         std::int32_t firstFont, const TFeatureVector& query,
                         const TEdgeMask& mask, TScoreList& list, int limit);

// Makes the scorer take its one-record-at-a-time path even where the
// vector path is available, so both can be checked against each other.
void UsePlainSearchKernel(bool plain);

}  // namespace zor
