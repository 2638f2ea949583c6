#pragma once
#include <array>
#include <string>
#include <string_view>

#include "engine/app/text_table.h"
#include "engine/core/colour.h"

namespace zor {

// Match classes: 0 best, 1..3, 9 no match; the conclusion adds 1 for a font
// missing from some character, so 1..4 and 10 occur there too.
constexpr int kNoMatchClass = 9;

// The tuning numbers of the ranking, read once from the text table.
struct TThresholds {
  // [row][column]: row 0..3 = found in 1, 2, 3, 4 or more characters;
  // column c = the similarity (percent) that class c must exceed.
  std::array<std::array<double, 4>, 4> SimilarityThresholds{};
  double NearBestMargin = 0.0;  // percentage points, for the result window
  double TopClassMargin = 0.0;  // percentage points, for the result window
  int MinCharWidth = 0;         // squared ink box Right - Left below this warns
};

// "96.25" -> 25 / 10 / 10 + 96: the fraction digits are read as one integer
// and divided by ten once per digit. Without a "." the whole text is the
// integer part. Non-digits end a part; an unreadable part counts as 0.
double ParseDecimal(std::string_view text);
double ParseDecimalText(const TextTable& texts, int number);

// Texts 500..515 (row by row), 517, 518 (an integer) and 520.
TThresholds LoadThresholds(const TextTable& texts = TextTable::Builtin());

// Percent: (1 - d) * 100.
double Similarity(double distance);
// "%6.2f" of the similarity.
std::string FormatSimilarity(double distance);
// Class 0..3 by strict comparison with the row of k characters (k capped at
// 4), else 9; 9 also for k <= 0.
int ClassifyDistance(const TThresholds& thresholds, double distance, int k);
// Class 0 dark green, 1..3 yellow, 4 and above red.
Rgb MatchClassColour(int matchClass);

}  // namespace zor
