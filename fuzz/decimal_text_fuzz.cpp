/*
 * Feeds arbitrary text to the decimal parser, directly and through a text table, and checks that
 * both ways give the same finite number and that the distance classes stay in range.
 */
#include <cmath>
#include <string>

#include "engine/app/text_table.h"
#include "engine/recognition/thresholds.h"
#include "fuzz_entries.h"
#include "fuzz_support.h"

using namespace zor;
using namespace zor::fuzz;

int ZorFuzzDecimalText(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const double v = ParseDecimal(text);
  // Whatever the text, a threshold is a finite number.
  Check(std::isfinite(v), "ParseDecimal gave no finite number");

  // Through the text table, as the thresholds are read.
  TextTable table;
  table.Set(517, text);
  const double viaTable = ParseDecimalText(table, 517);
  // Exact comparison works here because v has already passed the finite check; a NaN would differ
  // even from itself.
  Check(viaTable == v, "ParseDecimalText differs from ParseDecimal");
  table.Set(500, text);
  table.Set(520, text);
  const TThresholds t = LoadThresholds(table);
  Check(t.TopClassMargin == v && t.SimilarityThresholds[0][0] == v, "a threshold is not the parsed text");
  for (int k = 0; k <= 5; ++k) {
    const int c = ClassifyDistance(t, 0.5, k);
    Check((c >= 0 && c <= 3) || c == kNoMatchClass, "class out of range");
  }
  return 0;
}
