// The turn tool on an A4 page at 600 dpi (1 bit, 4960 x 7016, text-like
// lines of synthetic letters, about a tenth ink), from the drag to the
// finished picture with the gap pass, against Leptonica on the same page:
//   - a small skew (about 1.5 degrees) against pixRotateShear, target <= 1.5x;
//   - a large one (about 30 degrees) against pixRotateBySampling, <= 0.5x.
// Both sides run alternately in the same loop and the ratio is taken over the
// summed times, so machine load weighs on both alike. Before timing, the
// turned page is checked pixel for pixel against a plain per-pixel forward
// mapping with the same rounding.
//
// Also: one undo exchange of such a page (target <= 50 ms each), and the
// copy the undo step takes before an edit.
// The per-pixel check must round exactly as the turn does; set before any
// include so that inline functions share the setting.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <utility>

#include "engine/core/mono_bitmap.h"
#include "lept_support.h"
#include "engine/core/picture.h"
#include "engine/scan/turn.h"
#include "engine/scan/undo.h"

using bench::Seconds;
using bench::ToPix;

namespace {

using zor::MonoBitmap;

constexpr int kWidth = 4960;
constexpr int kHeight = 7016;

// Letter-like shapes: rings, stems, arches, bars, with an 8-pixel stroke.
void DrawLetter(MonoBitmap& page, int x, int y, int w, int h, int kind, int s) {
  const int cx = x + w / 2, cy = y + h / 2 + h / 8, r = std::min(w, h) / 2 - 2;
  auto ring = [&](int ro, int ri) {
    for (int yy = cy - ro; yy <= cy + ro; ++yy)
      for (int xx = cx - ro; xx <= cx + ro; ++xx) {
        const int d = (xx - cx) * (xx - cx) + (yy - cy) * (yy - cy);
        if (d <= ro * ro && d >= ri * ri) page.setPixel(xx, yy, true);
      }
  };
  switch (kind) {
    case 0:
      ring(r, r - s);
      break;
    case 1:
      page.fillRect(cx - s / 2, y, cx - s / 2 + s, y + h, true);
      break;
    case 2:
      ring(r, r - s);
      page.fillRect(cx - r - 1, cy, cx + r + 1, y + h, false);
      page.fillRect(cx - r, cy - r / 2, cx - r + s, y + h, true);
      page.fillRect(cx + r - s, cy, cx + r, y + h, true);
      break;
    case 3:
      page.fillRect(cx - s / 2, y + h / 6, cx - s / 2 + s, y + h, true);
      page.fillRect(x + 4, cy - r, x + w - 4, cy - r + s, true);
      break;
    default:
      ring(r, r - s);
      page.fillRect(cx - r, cy - s / 2, cx + r, cy - s / 2 + s, true);
      page.fillRect(cx + 2, cy + s, cx + r + 1, cy + s + s, false);
      break;
  }
}

const MonoBitmap& Page() {
  static const MonoBitmap page = [] {
    MonoBitmap p(kWidth, kHeight);
    std::mt19937 rng(5);
    const int cellW = 62, cellH = 90, lineH = 118, stroke = 8, margin = 300;
    for (int y = margin; y + cellH < kHeight - margin; y += lineH)
      for (int x = margin; x + cellW < kWidth - margin; x += cellW + 6) {
        if (rng() % 7 == 0) {
          x += cellW / 2;
          continue;
        }
        DrawLetter(p, x, y, cellW, cellH, int(rng() % 5), stroke);
      }
    return p;
  }();
  return page;
}

// The turn written pixel by pixel from its definition.
MonoBitmap ReferenceTurn(const MonoBitmap& pic, double theta) {
  const int w = pic.width(), h = pic.height();
  const zor::TRect r = zor::RotatedBounds(zor::TRect{0, 0, w, h}, theta);
  MonoBitmap out(r.Right - r.Left, r.Bottom - r.Top);
  const int ox = (out.width() - w) / 2, oy = (out.height() - h) / 2;
  const int hx = w / 2, hy = h / 2;
  const double c = std::cos(theta), s = std::sin(theta);
  double ry = -hy;
  for (int y = 0; y < h; ++y, ry += 1.0) {
    double rx = -hx;
    for (int x = 0; x < w; ++x, rx += 1.0)
      if (pic.isBlack(x, y))
        out.setPixel(ox + hx + int(std::nearbyint(rx * c - ry * s)),
                     oy + hy + int(std::nearbyint(ry * c + rx * s)), true);
  }
  for (int y = 1; y < out.height(); ++y)
    for (int x = 1; x < out.width(); ++x)
      if (!out.isBlack(x, y) && out.isBlack(x - 1, y) && out.isBlack(x + 1, y)) out.setPixel(x, y, true);
  return out;
}

// Drags with dx = 1000: dy = -26 is 1.489 degrees, dy = -577 is 29.99.
struct Drag {
  int dy;
  double theta() const { return *zor::TurnAngle(0, 0, 1000, dy); }
};

enum Baseline { kShear, kSampling };

void CheckExact(const Drag& drag) {
  MonoBitmap turned = Page();
  zor::TurnPicture(turned, 0, 0, 1000, drag.dy, false, nullptr);
  if (!(turned == ReferenceTurn(Page(), drag.theta()))) {
    std::fprintf(stderr, "turn of %d differs from the per-pixel definition\n", drag.dy);
    std::exit(1);
  }
}

void BM_TurnPaired(benchmark::State& state, Drag drag, Baseline baseline) {
  CheckExact(drag);
  PIX* pix = ToPix(Page());
  const double theta = drag.theta();
  double zorbalin = 0, leptonica = 0;
  bool ownFirst = true;
  for (auto _ : state) {
    double round = 0;
    for (int k = 0; k < 2; ++k) {
      if (ownFirst == (k == 0)) {
        MonoBitmap picture = Page();  // the copy stays outside the timing
        const auto t0 = std::chrono::steady_clock::now();
        zor::TurnPicture(picture, 0, 0, 1000, drag.dy, false, nullptr);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(picture);
        zorbalin += Seconds(t1 - t0);
        round += Seconds(t1 - t0);
      } else {
        const auto t0 = std::chrono::steady_clock::now();
        PIX* out = baseline == kShear
                       ? pixRotateShear(pix, kWidth / 2, kHeight / 2, float(theta), L_BRING_IN_WHITE)
                       : pixRotateBySampling(pix, kWidth / 2, kHeight / 2, float(theta),
                                             L_BRING_IN_WHITE);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(out);
        pixDestroy(&out);
        leptonica += Seconds(t1 - t0);
        round += Seconds(t1 - t0);
      }
    }
    ownFirst = !ownFirst;
    state.SetIterationTime(round);  // both sides of the pair
  }
  pixDestroy(&pix);
  const double n = double(state.iterations());
  state.counters["zorbalin_ms"] = zorbalin / n * 1e3;
  state.counters["leptonica_ms"] = leptonica / n * 1e3;
  state.counters["ratio"] = zorbalin / leptonica;
  state.counters["degrees"] = theta * 180 / 3.14159265358979;
}

void BM_Turn(benchmark::State& state, Drag drag) {
  for (auto _ : state) {
    state.PauseTiming();
    MonoBitmap picture = Page();
    state.ResumeTiming();
    zor::TurnPicture(picture, 0, 0, 1000, drag.dy, false, nullptr);
    benchmark::DoNotOptimize(picture);
  }
}

void BM_UndoExchange(benchmark::State& state) {
  zor::Picture picture(Page());
  zor::TUndoHandler handler;
  handler.SaveState(zor::ukTurn, picture);
  MonoBitmap turned = Page();
  zor::TurnPicture(turned, 0, 0, 1000, -26, false, nullptr);
  picture = zor::Picture(std::move(turned));
  for (auto _ : state) {
    handler.Exchange(picture);
    benchmark::DoNotOptimize(picture);
  }
}

void BM_UndoSaveState(benchmark::State& state) {
  const zor::Picture picture(Page());
  zor::TUndoHandler handler;
  for (auto _ : state) {
    handler.SaveState(zor::ukErasure, picture);
    benchmark::DoNotOptimize(handler);
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_TurnPaired, shear_1_5deg, Drag{-26}, kShear)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_TurnPaired, sampling_30deg, Drag{-577}, kSampling)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_Turn, zorbalin_1_5deg, Drag{-26})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Turn, zorbalin_30deg, Drag{-577})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoExchange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoSaveState)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
