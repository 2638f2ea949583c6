// Skew of a typeset A4 page (prose set by groff, rendered grey by poppler at
// 150, 300 and 600 dpi, black and white by Otsu) turned by the turn tool
// by known angles from -10 to +10 degrees; FindSkew against Leptonica's
// pixFindSkewSweepAndSearch over the same range (reductions 4 and 2, sweep
// step 1 degree, search to 0.01; its pixFindSkew default only reaches 7).
//
// Accuracy per resolution (counters): max_err and mean_err in degrees over
// the table of angles, for both; missed = angles where no skew was found.
// Speed: both on the 300-dpi page turned by 3.7 degrees, alternately in one
// loop (ratio of summed times). Pages without lines (blank, noise, blobs,
// black): found = how many of them got a skew (want 0).
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>
#include <random>

#include "engine/core/mono_bitmap.h"
#include "engine/scan/deskew.h"
#include "engine/scan/threshold.h"
#include "engine/scan/turn.h"
#include "lept_support.h"
#include "page_support.h"

using bench::ToPix;

namespace {

using zor::MonoBitmap;

constexpr double kDegree = std::numbers::pi / 180;
constexpr double kAngles[] = {-10, -8.6, -6.2, -4.5, -3, -2, -1.2, -0.7, -0.3, -0.1, 0,
                              0.1, 0.3,  0.5,  1,    1.7, 2.5, 3.7,  5,    7,    9.3, 10};

const MonoBitmap& StraightPage(int dpi) {
  static std::map<int, MonoBitmap> pages;
  auto it = pages.find(dpi);
  if (it != pages.end()) return it->second;
  const zor::ColourBitmap grey = bench::TypesetPage(dpi);
  return pages.emplace(dpi, zor::Binarise(grey, zor::OtsuThreshold(grey))).first->second;
}

MonoBitmap Turned(int dpi, double degrees) {
  MonoBitmap page = StraightPage(dpi);
  zor::TurnPictureBy(page, degrees * kDegree, true, nullptr);
  return page;
}

// Leptonica's answer as the direction of the lines in our convention (it
// gives the angle to turn by, clockwise positive in its coordinates).
bool LeptSkew(PIX* pix, double* degrees) {
  l_float32 angle = 0, conf = 0;
  if (pixFindSkewSweepAndSearch(pix, &angle, &conf, 4, 2, 11.0f, 1.0f, 0.01f) != 0 || conf < 2.0f) return false;
  *degrees = -double(angle);
  return true;
}

void BM_Accuracy(benchmark::State& state, int dpi) {
  double ownMax = 0, ownSum = 0, leptMax = 0, leptSum = 0;
  int ownMissed = 0, leptMissed = 0, n = 0;
  for (auto _ : state) {
    for (double a : kAngles) {
      const MonoBitmap page = Turned(dpi, a);
      const zor::SkewEstimate own = zor::FindSkew(page);
      if (!own.found) ++ownMissed;
      const double ownErr = std::fabs((own.found ? own.degrees : 0) - a);
      PIX* pix = ToPix(page);
      double lept = 0;
      if (!LeptSkew(pix, &lept)) ++leptMissed;
      pixDestroy(&pix);
      const double leptErr = std::fabs(lept - a);
      ownMax = std::max(ownMax, ownErr);
      leptMax = std::max(leptMax, leptErr);
      ownSum += ownErr;
      leptSum += leptErr;
      ++n;
      if (std::getenv("ZORBALIN_BENCH_VERBOSE"))
        std::fprintf(stderr, "%d dpi %6.2f: own %7.3f (conf %.2f) lept %7.3f\n", dpi, a, own.degrees,
                     own.confidence, lept);
    }
  }
  state.counters["own_max_err"] = ownMax;
  state.counters["own_mean_err"] = ownSum / n;
  state.counters["own_missed"] = ownMissed;
  state.counters["lept_max_err"] = leptMax;
  state.counters["lept_mean_err"] = leptSum / n;
  state.counters["lept_missed"] = leptMissed;
}

void BM_SkewPaired(benchmark::State& state) {
  const MonoBitmap page = Turned(300, 3.7);
  PIX* pix = ToPix(page);
  bench::RunPaired(
      state, [&] { benchmark::DoNotOptimize(zor::FindSkew(page)); },
      [&] {
        double degrees = 0;
        benchmark::DoNotOptimize(LeptSkew(pix, &degrees));
      });
  pixDestroy(&pix);
}

// Pages of A4 at 150 dpi without lines of text.
void BM_NoLines(benchmark::State& state) {
  const int w = 1240, h = 1754;
  std::mt19937 rng(4);
  MonoBitmap blank(w, h), noise(w, h), blobs(w, h), black(w, h);
  black.fill(true);
  for (int i = 0; i < w * h / 20; ++i) noise.setPixel(int(rng() % w), int(rng() % h), true);
  for (int i = 0; i < 60; ++i) {
    const int cx = int(rng() % w), cy = int(rng() % h), r = 10 + int(rng() % 60);
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) blobs.setPixel(x, y, true);
  }
  int found = 0;
  double worst = 0;
  for (auto _ : state)
    for (const MonoBitmap* page : {&blank, &noise, &blobs, &black}) {
      const zor::SkewEstimate e = zor::FindSkew(*page);
      found += e.found;
      worst = std::max(worst, e.confidence);
      if (std::getenv("ZORBALIN_BENCH_VERBOSE"))
        std::fprintf(stderr, "no lines: found %d, %.3f degrees, confidence %.3f\n", e.found, e.degrees, e.confidence);
    }
  state.counters["found"] = found;
  state.counters["max_confidence"] = worst;
}

}  // namespace

BENCHMARK_CAPTURE(BM_Accuracy, dpi150, 150)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Accuracy, dpi300, 300)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Accuracy, dpi600, 600)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkewPaired)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_NoLines)->Iterations(1);

BENCHMARK_MAIN();
