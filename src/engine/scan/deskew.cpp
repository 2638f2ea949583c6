#include "engine/scan/deskew.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace zor {
namespace {

using Word = MonoBitmap::Word;

constexpr double kRadiansPerDegree = std::numbers::pi / 180;

// Steps of the three searches, in degrees. The coarse step, on coarse
// strips, stays below the width of the broad hump that a page's lines make
// around the true direction; the fine steps, on fine strips, climb its
// sharp top, each covering the step before it.
constexpr double kCoarseStep = 0.25;
constexpr double kFineStep = 0.04;
constexpr int kFineSteps = 9;  // either side of the coarse best: +-0.36 degrees
constexpr double kFinestStep = 0.01;
constexpr int kFinestSteps = 5;  // +-0.05

// Fewer black pixels than this hold no line worth straightening by. A page
// mostly black is no text, and its own top and bottom edges, which cut the
// ink, would look like lines along the page.
constexpr std::size_t kMinInk = 64;
constexpr double kMaxInkShare = 0.5;

// Ink counts of a page in vertical strips: count(strip, band) is the number
// of black pixels in columns [strip * width, (strip + 1) * width) and rows
// [band * rows, (band + 1) * rows).
struct StripCounts {
  int strips = 0;
  int bands = 0;
  int width = 0;      // pixels per strip
  int rows = 0;       // pixel rows per band
  double centre = 0;  // the page's middle column
  std::vector<float> counts;  // strip by strip, each bands long

  const float* strip(int j) const { return counts.data() + std::size_t(j) * std::size_t(bands); }
  // The middle of strip j, from the page's middle column, in pixels.
  double offset(int j) const { return (double(j) + 0.5) * width - centre; }
};

// Strips of 16 or 32 pixels (the part of a 64-bit word that a shift and a
// popcount reach), bands of 1 or 2 rows.
StripCounts CountStrips(const MonoBitmap& ink, int width, int rows) {
  StripCounts c;
  c.width = width;
  c.rows = rows;
  c.strips = (ink.width() + width - 1) / width;
  c.bands = (ink.height() + rows - 1) / rows;
  c.centre = ink.width() / 2.0;
  c.counts.assign(std::size_t(c.strips) * std::size_t(c.bands), 0.0f);
  const int perWord = MonoBitmap::kWordBits / width;
  const Word mask = width == 64 ? ~Word(0) : (Word(1) << width) - 1;
  for (int y = 0; y < ink.height(); ++y) {
    const Word* row = ink.row(y);
    const std::size_t band = std::size_t(y / rows);
    for (int i = 0; i < ink.wordsPerRow(); ++i) {
      const Word w = row[i];
      if (!w) continue;
      for (int k = 0; k < perWord; ++k) {
        const int j = i * perWord + k;
        if (j >= c.strips) break;
        c.counts[std::size_t(j) * std::size_t(c.bands) + band] += float(std::popcount((w >> (k * width)) & mask));
      }
    }
  }
  return c;
}

// Neighbouring strips and bands summed into one.
StripCounts Coarsen(const StripCounts& fine, int strips, int bands) {
  StripCounts c;
  c.width = fine.width * strips;
  c.rows = fine.rows * bands;
  c.strips = (fine.strips + strips - 1) / strips;
  c.bands = (fine.bands + bands - 1) / bands;
  c.centre = fine.centre;
  c.counts.assign(std::size_t(c.strips) * std::size_t(c.bands), 0.0f);
  for (int j = 0; j < fine.strips; ++j) {
    const float* src = fine.strip(j);
    float* dst = c.counts.data() + std::size_t(j / strips) * std::size_t(c.bands);
    for (int b = 0; b < fine.bands; ++b) dst[b / bands] += src[b];
  }
  return c;
}

// How sharply the ink rises and falls across lines of slope tan(degrees):
// each strip is moved up by its offset times the slope, to the nearest band
// (as the turn rounds each pixel to the nearest), and the squared steps
// between neighbouring bands of the sum are added up. Whole bands keep the
// score of noise the same at every slope; splitting a strip between two
// bands would smooth it everywhere but at 0 and pull small skews to 0.
double Score(const StripCounts& c, double degrees, std::vector<float>& profile) {
  const double slope = std::tan(degrees * kRadiansPerDegree) / c.rows;
  const double reach = std::max(std::fabs(c.offset(0) * slope), std::fabs(c.offset(c.strips - 1) * slope));
  const int margin = int(std::ceil(reach)) + 1;
  const int size = c.bands + 2 * margin;
  profile.assign(std::size_t(size), 0.0f);
  for (int j = 0; j < c.strips; ++j) {
    const double shift = margin - c.offset(j) * slope;
    const float* src = c.strip(j);
    float* dst = profile.data() + int(std::nearbyint(shift));
    for (int b = 0; b < c.bands; ++b) dst[b] += src[b];
  }
  double score = 0;
  for (int i = 1; i < size; ++i) {
    const double step = double(profile[std::size_t(i)]) - double(profile[std::size_t(i - 1)]);
    score += step * step;
  }
  return score;
}

// The best slope of centre + i * step for i = -steps .. steps. Slopes
// close together move every strip by the same whole bands and score the
// same; of such a run of best scores the middle one is taken.
double Sweep(const StripCounts& c, double centre, double step, int steps, std::vector<float>& profile) {
  double bestScore = -1;
  int first = 0, last = 0;
  for (int i = -steps; i <= steps; ++i) {
    const double score = Score(c, centre + i * step, profile);
    if (score > bestScore) {
      bestScore = score;
      first = last = i;
    } else if (score == bestScore && last == i - 1) {
      last = i;
    }
  }
  return centre + 0.5 * (first + last) * step;
}

}  // namespace

double SkewEstimate::turnAngle() const { return found ? -degrees * kRadiansPerDegree : 0.0; }

SkewEstimate FindSkew(const MonoBitmap& ink, const SkewSearch& search) {
  SkewEstimate none;
  const std::size_t black = ink.countBlack();
  if (black < kMinInk || double(black) > kMaxInkShare * double(ink.width()) * double(ink.height())) return none;

  // Strips narrow enough that ink within one moves together, rows fine
  // enough for a tenth of a degree across the page, and no more cells than
  // a 300-dpi page needs.
  const int fineWidth = ink.width() > 3200 ? 32 : 16;
  const int fineRows = ink.height() > 4000 ? 2 : 1;
  const StripCounts fine = CountStrips(ink, fineWidth, fineRows);
  const StripCounts coarse = Coarsen(fine, 64 / fineWidth, fine.bands > 1000 ? 2 : 1);
  std::vector<float> profile;

  // The coarse sweep reaches a step beyond the range, so that a skew at its
  // end shows as a peak inside the sweep.
  const double range = std::max(0.0, search.maxDegrees);
  const int steps = int(std::ceil(range / kCoarseStep)) + 1;
  std::vector<double> scores;
  int best = 0;
  for (int i = -steps; i <= steps; ++i) {
    scores.push_back(Score(coarse, i * kCoarseStep, profile));
    if (scores.back() > scores[std::size_t(best)]) best = int(scores.size()) - 1;
  }
  if (best == 0 || best == int(scores.size()) - 1) return none;
  std::vector<double> sorted = scores;
  const auto middle = sorted.begin() + std::ptrdiff_t(sorted.size() / 2);
  std::nth_element(sorted.begin(), middle, sorted.end());
  const double peak = scores[std::size_t(best)];
  if (peak <= 0) return none;
  const double confidence = 1.0 - *middle / peak;
  none.confidence = confidence;
  if (confidence < kMinSkewConfidence) return none;

  const double coarseBest = (best - steps) * kCoarseStep;
  const double nearBest = Sweep(fine, coarseBest, kFineStep, kFineSteps, profile);
  const double degrees = Sweep(fine, nearBest, kFinestStep, kFinestSteps, profile);
  if (std::fabs(degrees) > range + kCoarseStep) return none;

  SkewEstimate found;
  found.found = true;
  found.degrees = degrees;
  found.confidence = confidence;
  return found;
}

std::optional<double> StraighteningAngle(const MonoBitmap& ink, const SkewSearch& search) {
  return StraighteningAngle(FindSkew(ink, search), ink.width(), ink.height());
}

std::optional<double> StraighteningAngle(const SkewEstimate& skew, int width, int height) {
  if (!skew.found) return std::nullopt;
  const double theta = skew.turnAngle();
  const double corner = std::hypot(double(width), double(height)) / 2;
  if (std::fabs(theta) * corner < 0.5) return std::nullopt;
  return theta;
}

}  // namespace zor
