// The wand, from the click to the finished region, against Leptonica's
// stack-based 4-connected seed fill on the same page and seed.
//
// Page: 1 bit, 4960 x 7016 (A4 at 600 dpi), lines of synthetic letter shapes
// (rings, bars, arches, crosses) with about 10% ink. Cases: (a) a click on
// one letter, (b) a page that is black all over. Only the fill itself is
// timed on either side; Leptonica's page is restored outside the timing,
// since its fill clears the component it finds.
//
// Prints, after the table, the time ratio zorbalin / Leptonica per case,
// from the paired runs (both fills alternating); the target is at most 0.5.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "engine/core/mono_bitmap.h"
#include "lept_support.h"
#include "engine/core/picture.h"
#include "engine/scan/wand.h"

using bench::Seconds;
using bench::ToPix;

namespace {

using zor::MonoBitmap;

constexpr int kWidth = 4960;
constexpr int kHeight = 7016;

// One letter-like shape of stroke width s in the cell at (x, y), w x h.
void DrawLetter(MonoBitmap& page, int x, int y, int w, int h, int kind, int s) {
  const int cx = x + w / 2, cy = y + h / 2 + h / 8, r = std::min(w, h) / 2 - 2;
  auto ring = [&](int ox, int oy, int ro, int ri) {
    for (int yy = oy - ro; yy <= oy + ro; ++yy)
      for (int xx = ox - ro; xx <= ox + ro; ++xx) {
        const int d = (xx - ox) * (xx - ox) + (yy - oy) * (yy - oy);
        if (d <= ro * ro && d >= ri * ri) page.setPixel(xx, yy, true);
      }
  };
  switch (kind) {
    case 0:  // o
      ring(cx, cy, r, r - s);
      break;
    case 1:  // l
      page.fillRect(cx - s / 2, y, cx - s / 2 + s, y + h, true);
      break;
    case 2:  // n: a stem and an arch
      page.fillRect(x + 2, cy - r, x + 2 + s, y + h, true);
      ring(cx, cy, r, r - s);
      page.fillRect(cx - r - 1, cy, cx + r + 1, y + h, false);
      page.fillRect(x + 2, cy - r, x + 2 + s, y + h, true);
      page.fillRect(cx + r - s, cy, cx + r, y + h, true);
      break;
    case 3:  // t
      page.fillRect(cx - s / 2, y + h / 6, cx - s / 2 + s, y + h, true);
      page.fillRect(x + 4, cy - r, x + w - 4, cy - r + s, true);
      break;
    default:  // e: a ring with a bar and an opening
      ring(cx, cy, r, r - s);
      page.fillRect(cx - r, cy - s / 2, cx + r, cy - s / 2 + s, true);
      page.fillRect(cx + 2, cy + s, cx + r + 1, cy + s + s, false);
      break;
  }
}

struct TextPage {
  MonoBitmap page;
  int seedX = 0, seedY = 0;  // a black pixel of one letter near the middle
};

const TextPage& Page() {
  static const TextPage page = [] {
    TextPage p;
    p.page = MonoBitmap(kWidth, kHeight);
    std::mt19937 rng(1);
    const int cellW = 62, cellH = 90, lineH = 118, stroke = 8, margin = 300;
    for (int y = margin; y + cellH < kHeight - margin; y += lineH) {
      for (int x = margin; x + cellW < kWidth - margin; x += cellW + 6) {
        if (rng() % 7 == 0) {  // word gap
          x += cellW / 2;
          continue;
        }
        DrawLetter(p.page, x, y, cellW, cellH, int(rng() % 5), stroke);
      }
    }
    // The letter whose cell holds the middle of the page: its first black pixel.
    for (int y = kHeight / 2; y < kHeight && !p.seedX; ++y)
      for (int x = kWidth / 2; x < kWidth / 2 + 200; ++x)
        if (p.page.isBlack(x, y)) {
          p.seedX = x;
          p.seedY = y;
          break;
        }
    return p;
  }();
  return page;
}

const MonoBitmap& BlackPage() {
  static const MonoBitmap page = [] {
    MonoBitmap p(kWidth, kHeight);
    p.fill(true);
    return p;
  }();
  return page;
}

void RunZorbalin(benchmark::State& state, const MonoBitmap& source, int x, int y) {
  zor::Picture picture(source);
  std::uint64_t pixels = 0, runs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::optional<zor::TRegion> region = zor::WandRegion(picture, x, y);
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(region);
    pixels = region ? region->pixelCount() : 0;
    runs = region ? region->runCount() : 0;
    state.SetIterationTime(Seconds(t1 - t0));
  }
  state.counters["pixels"] = double(pixels);
  state.counters["runs"] = double(runs);
}

void RunLeptonica(benchmark::State& state, const MonoBitmap& source, int x, int y) {
  PIX* pristine = ToPix(source);
  PIX* work = pixCopy(nullptr, pristine);
  L_STACK* stack = lstackCreate(kWidth);
  stack->auxstack = lstackCreate(0);
  l_int32 filled = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    BOX* box = pixSeedfill4BB(work, stack, x, y);
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(Seconds(t1 - t0));
    l_int32 bx = 0, by = 0, bw = 0, bh = 0;
    if (box) boxGetGeometry(box, &bx, &by, &bw, &bh);
    filled = bw * bh;
    // Put the cleared component back (only its box, to keep rounds short).
    pixRasterop(work, bx, by, bw, bh, PIX_SRC, pristine, bx, by);
    boxDestroy(&box);
  }
  state.counters["box_pixels"] = double(filled);
  lstackDestroy(&stack->auxstack, 1);
  lstackDestroy(&stack, 1);
  pixDestroy(&work);
  pixDestroy(&pristine);
}

// Both fills in turn on the same page and seed, each round timed on its own,
// so that load on the machine weighs on both alike; the ratio is taken over
// the sums.
void RunPaired(benchmark::State& state, const MonoBitmap& source, int x, int y) {
  zor::Picture picture(source);
  PIX* pristine = ToPix(source);
  PIX* work = pixCopy(nullptr, pristine);
  L_STACK* stack = lstackCreate(kWidth);
  stack->auxstack = lstackCreate(0);
  double zorbalin = 0, leptonica = 0;
  bool zorbalinFirst = true;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      if (zorbalinFirst == (k == 0)) {
        const auto t0 = std::chrono::steady_clock::now();
        std::optional<zor::TRegion> region = zor::WandRegion(picture, x, y);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(region);
        zorbalin += Seconds(t1 - t0);
      } else {
        const auto t0 = std::chrono::steady_clock::now();
        BOX* box = pixSeedfill4BB(work, stack, x, y);
        const auto t1 = std::chrono::steady_clock::now();
        leptonica += Seconds(t1 - t0);
        l_int32 bx = 0, by = 0, bw = 0, bh = 0;
        if (box) boxGetGeometry(box, &bx, &by, &bw, &bh);
        pixRasterop(work, bx, by, bw, bh, PIX_SRC, pristine, bx, by);
        boxDestroy(&box);
      }
    }
    zorbalinFirst = !zorbalinFirst;
  }
  const double n = double(state.iterations());
  state.counters["zorbalin_us"] = 1e6 * zorbalin / n;
  state.counters["leptonica_us"] = 1e6 * leptonica / n;
  state.counters["ratio"] = leptonica > 0 ? zorbalin / leptonica : 0;
  lstackDestroy(&stack->auxstack, 1);
  lstackDestroy(&stack, 1);
  pixDestroy(&work);
  pixDestroy(&pristine);
}

// Keeps each benchmark's real time per iteration to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ratios;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto it = run.counters.find("ratio");
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && it != run.counters.end())
        ratios[run.run_name.function_name] = it->second;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const TextPage& text = Page();
  std::printf("page %d x %d, ink %.1f%%, letter seed (%d, %d)\n", kWidth, kHeight,
              100.0 * double(text.page.countBlack()) / (double(kWidth) * kHeight), text.seedX,
              text.seedY);

  benchmark::RegisterBenchmark("character/zorbalin", [&](benchmark::State& s) {
    RunZorbalin(s, text.page, text.seedX, text.seedY);
  })->UseManualTime()->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("character/leptonica", [&](benchmark::State& s) {
    RunLeptonica(s, text.page, text.seedX, text.seedY);
  })->UseManualTime()->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("black_page/zorbalin", [](benchmark::State& s) {
    RunZorbalin(s, BlackPage(), kWidth / 2, kHeight / 2);
  })->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("black_page/leptonica", [](benchmark::State& s) {
    RunLeptonica(s, BlackPage(), kWidth / 2, kHeight / 2);
  })->UseManualTime()->Unit(benchmark::kMillisecond);

  benchmark::RegisterBenchmark("character/paired", [&](benchmark::State& s) {
    RunPaired(s, text.page, text.seedX, text.seedY);
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("black_page/paired", [](benchmark::State& s) {
    RunPaired(s, BlackPage(), kWidth / 2, kHeight / 2);
  })->Unit(benchmark::kMillisecond);

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  bool allMet = true;
  for (const char* name : {"character", "black_page"}) {
    const auto it = reporter.ratios.find(std::string(name) + "/paired");
    if (it == reporter.ratios.end()) continue;
    const double ratio = it->second;
    allMet = allMet && ratio <= 0.5;
    std::printf("ratio %-10s zorbalin / leptonica = %.3f (target <= 0.5) %s\n", name, ratio,
                ratio <= 0.5 ? "met" : "MISSED");
  }
  return allMet ? 0 : 1;
}
