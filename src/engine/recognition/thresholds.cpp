#include "engine/app/text_numbers.h"
#include "engine/recognition/thresholds.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace zor {

namespace {

// A leading decimal integer with an optional sign; 0 when there is none.
long long LeadingInteger(std::string_view s) {
  long long v = 0;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  if (b != e && *b == '+') ++b;
  const auto res = std::from_chars(b, e, v);
  if (res.ec != std::errc()) return 0;
  return v;
}

}  // namespace

double ParseDecimal(std::string_view text) {
  const std::size_t dot = text.find('.');
  const std::string_view intPart = text.substr(0, dot);
  double value = 0.0;
  if (dot != std::string_view::npos) {
    std::string_view frac = text.substr(dot + 1);
    std::size_t digits = 0;
    while (digits < frac.size() && frac[digits] >= '0' && frac[digits] <= '9') ++digits;
    // Digits past the 300th cannot change the result in double precision,
    // but they would carry the running integer to infinity.
    constexpr std::size_t kMaxFractionDigits = 300;
    frac = frac.substr(0, std::min(digits, kMaxFractionDigits));
    // Digit by digit in double: the same as an integer read while it fits.
    for (const char c : frac) value = value * 10.0 + (c - '0');
    for (std::size_t i = 0; i < frac.size(); ++i) value /= 10.0;
  }
  return value + static_cast<double>(LeadingInteger(intPart));
}

double ParseDecimalText(const TextTable& texts, int number) {
  return ParseDecimal(texts.Text(number));
}

TThresholds LoadThresholds(const TextTable& texts) {
  TThresholds t;
  for (int row = 1; row <= 4; ++row)
    for (int col = 1; col <= 4; ++col)
      t.SimilarityThresholds[row - 1][col - 1] =
          ParseDecimalText(texts, text::kSimilarityThresholds + 4 * (row - 1) + (col - 1));
  t.NearBestMargin = ParseDecimalText(texts, text::kNearBestMargin);
  const long long width = LeadingInteger(texts.Text(text::kMinCharWidth));
  t.MinCharWidth = static_cast<int>(std::clamp<long long>(width, -1000000000LL, 1000000000LL));
  t.TopClassMargin = ParseDecimalText(texts, text::kTopClassMargin);
  return t;
}

double Similarity(double distance) { return (1.0 - distance) * 100.0; }

std::string FormatSimilarity(double distance) {
  char buf[512];  // room for any double in %f
  std::snprintf(buf, sizeof buf, "%6.2f", Similarity(distance));
  return buf;
}

int ClassifyDistance(const TThresholds& thresholds, double distance, int k) {
  if (k <= 0) return kNoMatchClass;
  const auto& row = thresholds.SimilarityThresholds[std::min(k, 4) - 1];
  const double s = Similarity(distance);
  for (int c = 0; c < 4; ++c)
    if (s > row[c]) return c;
  return kNoMatchClass;
}

Rgb MatchClassColour(int matchClass) {
  if (matchClass <= 0) return kDarkGreen;
  if (matchClass <= 3) return kYellow;
  return kRed;
}

}  // namespace zor
