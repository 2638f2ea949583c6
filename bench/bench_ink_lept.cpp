// Black and white from a grey A4 page at 300 dpi (2480 x 3508, prose set by
// groff and rendered by poppler), clean and under uneven light:
//   - gradient: the light falls from full at the top left to 30 % at the
//     bottom right, as across a photo taken at a slant;
//   - shadow: the dark fold of a book along the left edge and the soft
//     shadow of a hand over the middle.
// Paper and ink first take a scan's levels (235 and 25), then the light
// multiplies them, then grey noise (spread 4) is added. The truth is the
// clean page at Otsu's level.
//
// Quality (per page and method, counters): glyph = share of the truth's ink
// pixels found, false = ink where the truth has paper per truth ink pixel,
// f1 = 2 TP / (2 TP + FP + FN). Methods: Otsu, our Sauvola (window chosen
// from the page, the default k), Leptonica's pixSauvolaBinarize with the
// same window and k, and Auto (which method it took and the page's
// unevenness); then our Sauvola over a range of k.
// Speed: our Sauvola against Leptonica's on the same grey plane, alternately
// in one loop (ratio of summed times), on one thread and on all; MakeInk
// from the colour page for Otsu, Sauvola and Auto.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "engine/core/colour_bitmap.h"
#include "engine/core/mono_bitmap.h"
#include "engine/scan/local_threshold.h"
#include "engine/scan/threshold.h"
#include "lept_support.h"
#include "page_support.h"


namespace {

using zor::ColourBitmap;
using zor::LuminancePlane;
using zor::MonoBitmap;

constexpr double kK = zor::SauvolaParams{}.k;

const ColourBitmap& CleanPage() {
  static const ColourBitmap page = bench::TypesetPage(300);
  return page;
}

enum Light { kEven, kGradient, kShadow };

// The share of light reaching (x, y) of a w x h page.
double LightAt(Light light, int x, int y, int w, int h) {
  const double u = double(x) / w, v = double(y) / h;
  switch (light) {
    case kEven:
      return 1.0;
    case kGradient:
      return 1.0 - 0.7 * (u + v) / 2;
    case kShadow: {
      const double fold = 1.0 - 0.75 * std::exp(-u / 0.06);
      const double du = (u - 0.55) / 0.22, dv = (v - 0.5) / 0.18;
      const double hand = 1.0 - 0.45 / (1.0 + std::exp((std::sqrt(du * du + dv * dv) - 1.0) * 8));
      return fold * hand;
    }
  }
  return 1.0;
}

const ColourBitmap& Page(Light light) {
  static std::map<Light, ColourBitmap> pages;
  auto it = pages.find(light);
  if (it != pages.end()) return it->second;
  const ColourBitmap& clean = CleanPage();
  const int w = clean.width(), h = clean.height();
  ColourBitmap page(w, h);
  std::mt19937 rng(11);
  std::normal_distribution<double> noise(0, 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double reflect = 25 + (235 - 25) * double(clean.pixel(x, y) & 255) / 255;
      const int v = std::clamp(int(std::lround(reflect * LightAt(light, x, y, w, h) + noise(rng))), 0, 255);
      page.setPixel(x, y, zor::MakeRgb(v, v, v));
    }
  return pages.emplace(light, std::move(page)).first->second;
}

const MonoBitmap& Truth() {
  static const MonoBitmap truth = zor::Binarise(CleanPage(), zor::OtsuThreshold(CleanPage()));
  return truth;
}

PIX* ToGreyPix(const LuminancePlane& plane) {
  PIX* pix = pixCreate(plane.width, plane.height, 8);
  l_uint32* data = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  for (int y = 0; y < plane.height; ++y) {
    l_uint32* line = data + std::size_t(y) * wpl;
    const std::uint8_t* levels = plane.row(y);
    for (int x = 0; x < plane.width; ++x) SET_DATA_BYTE(line, x, levels[x]);
  }
  return pix;
}

MonoBitmap FromPix(PIX* pix) {
  MonoBitmap out(pixGetWidth(pix), pixGetHeight(pix));
  const l_uint32* data = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  for (int y = 0; y < out.height(); ++y) {
    const l_uint32* line = data + std::size_t(y) * wpl;
    for (int x = 0; x < out.width(); ++x)
      if (GET_DATA_BIT(line, x)) out.setPixel(x, y, true);
  }
  return out;
}

PIX* LeptSauvola(PIX* grey, int window) {
  PIX* out = nullptr;
  pixSauvolaBinarize(grey, window / 2, float(kK), 1, nullptr, nullptr, nullptr, &out);
  return out;
}

struct Quality {
  double glyph, falseInk, f1;
};

Quality Compare(const MonoBitmap& got) {
  const MonoBitmap& truth = Truth();
  double tp = 0, fp = 0, fn = 0;
  for (int y = 0; y < truth.height(); ++y) {
    const MonoBitmap::Word* t = truth.row(y);
    const MonoBitmap::Word* g = got.row(y);
    for (int i = 0; i < truth.wordsPerRow(); ++i) {
      tp += std::popcount(t[i] & g[i]);
      fp += std::popcount(~t[i] & g[i]);
      fn += std::popcount(t[i] & ~g[i]);
    }
  }
  return {tp / (tp + fn), fp / (tp + fn), 2 * tp / (2 * tp + fp + fn)};
}

void Report(benchmark::State& state, const Quality& q) {
  state.counters["glyph"] = q.glyph;
  state.counters["false"] = q.falseInk;
  state.counters["f1"] = q.f1;
}

int Window(Light light) {
  zor::ThresholdReport report;
  zor::MakeInk(Page(light), {zor::ThresholdMethod::Sauvola, 0}, &report);
  return report.window;
}

// Quality of each method, with the time of one run.
void BM_Quality(benchmark::State& state, Light light, zor::ThresholdMethod method) {
  const ColourBitmap& page = Page(light);  // made before the timing
  zor::ThresholdReport report;
  MonoBitmap ink;
  for (auto _ : state) ink = zor::MakeInk(page, {method, 0}, &report);
  Report(state, Compare(ink));
  state.counters["window"] = report.window;
  state.counters["level"] = report.level;
  if (method == zor::ThresholdMethod::Auto) {
    state.counters["unevenness"] = report.unevenness;
    state.counters["took_sauvola"] = report.method == zor::ThresholdMethod::Sauvola;
  }
}

void BM_QualityLeptonica(benchmark::State& state, Light light) {
  const int window = Window(light);
  PIX* grey = ToGreyPix(zor::MakeLuminancePlane(Page(light)));
  MonoBitmap ink;
  for (auto _ : state) {
    PIX* out = LeptSauvola(grey, window);
    state.PauseTiming();
    ink = FromPix(out);
    pixDestroy(&out);
    state.ResumeTiming();
  }
  pixDestroy(&grey);
  Report(state, Compare(ink));
  state.counters["window"] = window;
}

// Our Sauvola and Leptonica's on the same grey plane and window, in turn.
void BM_SauvolaPaired(benchmark::State& state, int threads) {
  const Light light = kShadow;
  const int window = Window(light);
  const LuminancePlane plane = zor::MakeLuminancePlane(Page(light));
  PIX* grey = ToGreyPix(plane);
  bench::RunPaired(
      state,
      [&] {
        MonoBitmap ink = zor::SauvolaBinarise(plane, {window, kK, 128, threads});
        benchmark::DoNotOptimize(ink);
      },
      [&] {
        PIX* out = LeptSauvola(grey, window);
        benchmark::DoNotOptimize(out);
        pixDestroy(&out);
      });
  pixDestroy(&grey);
  state.counters["window"] = window;
}

// Our Sauvola with the page's window and k from 0.2 to 0.55 (in hundredths).
void BM_SauvolaK(benchmark::State& state, Light light) {
  const double k = double(state.range(0)) / 100;
  const int window = Window(light);
  const LuminancePlane plane = zor::MakeLuminancePlane(Page(light));
  MonoBitmap ink;
  for (auto _ : state) ink = zor::SauvolaBinarise(plane, {window, k});
  Report(state, Compare(ink));
  state.counters["window"] = window;
}

}  // namespace

using M = zor::ThresholdMethod;
BENCHMARK_CAPTURE(BM_Quality, even_otsu, kEven, M::Otsu)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Quality, even_sauvola, kEven, M::Sauvola)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Quality, even_auto, kEven, M::Auto)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QualityLeptonica, even_lept_sauvola, kEven)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Quality, gradient_otsu, kGradient, M::Otsu)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Quality, gradient_sauvola, kGradient, M::Sauvola)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Quality, gradient_auto, kGradient, M::Auto)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QualityLeptonica, gradient_lept_sauvola, kGradient)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Quality, shadow_otsu, kShadow, M::Otsu)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Quality, shadow_sauvola, kShadow, M::Sauvola)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Quality, shadow_auto, kShadow, M::Auto)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QualityLeptonica, shadow_lept_sauvola, kShadow)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SauvolaPaired, one_thread, 1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_SauvolaPaired, all_threads, 0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_CAPTURE(BM_SauvolaK, even, kEven)->Arg(20)->Arg(34)->Arg(45)->Arg(55)->Iterations(1);
BENCHMARK_CAPTURE(BM_SauvolaK, gradient, kGradient)->Arg(20)->Arg(34)->Arg(45)->Arg(55)->Iterations(1);
BENCHMARK_CAPTURE(BM_SauvolaK, shadow, kShadow)->Arg(20)->Arg(34)->Arg(45)->Arg(55)->Iterations(1);

BENCHMARK_MAIN();
