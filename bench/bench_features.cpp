// Cell counting and ink box of one character at several sizes.
// The plain variant samples every point one pixel read at a time, the way the
// definition reads; it is the baseline the word-based counting is measured
// against.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/recognition/features.h"

namespace {

using zor::MonoBitmap;
using zor::TRect;

// A glyph-like "a": a bowl (ring) and a stem, with a margin around it, side
// pixels high. Ink covers roughly a quarter of the box.
MonoBitmap glyph(int side) {
  const int margin = side / 10 + 2;
  MonoBitmap bm(side + 2 * margin, side + 2 * margin);
  const double cx = margin + side * 0.42, cy = margin + side * 0.62;
  const double outer = side * 0.38, inner = side * 0.24;
  for (int y = 0; y < bm.height(); ++y)
    for (int x = 0; x < bm.width(); ++x) {
      const double d = std::hypot(x - cx, y - cy);
      if (d <= outer && d >= inner) bm.setPixel(x, y, true);
    }
  const int stemLeft = margin + int(side * 0.74), stemRight = margin + int(side * 0.86);
  bm.fillRect(stemLeft, margin, stemRight, margin + side, true);
  // An arch over the bowl joining the stem.
  for (int y = margin; y < margin + side / 2; ++y)
    for (int x = margin + side / 8; x < stemRight; ++x) {
      const double d = std::hypot((x - (margin + side * 0.45)) / 1.1, y - (margin + side * 0.3));
      if (d <= side * 0.3 && d >= side * 0.18 && y < margin + side * 0.3) bm.setPixel(x, y, true);
    }
  return bm;
}

TRect squareInkBox(const MonoBitmap& bm) {
  TRect box{0, 0, bm.width(), bm.height()};
  zor::FindInkBox(bm, box);
  zor::SquareBox(box);
  return box;
}

zor::TFeatureCounts plainCountCells(const MonoBitmap& bm, const TRect& box) {
  const long long w = box.Right - box.Left + 1, h = box.Bottom - box.Top + 1;
  auto pos = [](long long origin, long long size, int i) {
    return origin + static_cast<long long>(std::nearbyint(double(size) * i / 512.0));
  };
  zor::TFeatureCounts out{};
  for (int c = 0; c < 64; ++c) {
    const int r = c / 8, q = c % 8;
    int black = 0;
    for (int ix = 63 * q; ix <= 63 * q + 63; ++ix) {
      const long long x = pos(box.Left, w, ix);
      for (int iy = 63 * r; iy <= 63 * r + 63; ++iy)
        black += bm.isBlack(int(x), int(pos(box.Top, h, iy)));
    }
    out[c] = {std::int16_t(black), std::int16_t(4096 - black)};
  }
  return out;
}

void BM_CountCells(benchmark::State& state) {
  const MonoBitmap bm = glyph(int(state.range(0)));
  const TRect box = squareInkBox(bm);
  for (auto _ : state) benchmark::DoNotOptimize(zor::CountCells(bm, box));
  state.counters["box"] = box.Right - box.Left + 1;
  state.counters["ink%"] = 100.0 * double(bm.countBlack()) / (double(bm.width()) * bm.height());
}
BENCHMARK(BM_CountCells)->Arg(100)->Arg(512)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_CountCellsPlain(benchmark::State& state) {
  const MonoBitmap bm = glyph(int(state.range(0)));
  const TRect box = squareInkBox(bm);
  for (auto _ : state) benchmark::DoNotOptimize(plainCountCells(bm, box));
}
BENCHMARK(BM_CountCellsPlain)->Arg(100)->Arg(512)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_FindInkBox(benchmark::State& state) {
  const MonoBitmap bm = glyph(int(state.range(0)));
  for (auto _ : state) {
    TRect box{0, 0, bm.width(), bm.height()};
    zor::FindInkBox(bm, box);
    benchmark::DoNotOptimize(box);
  }
}
BENCHMARK(BM_FindInkBox)->Arg(100)->Arg(512)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The whole pipeline on a generator-sized rendering.
void BM_ComputeInkFeatures(benchmark::State& state) {
  const MonoBitmap bm = glyph(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(zor::ComputeInkFeatures(bm));
}
BENCHMARK(BM_ComputeInkFeatures)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
