// Cell counting and ink box of one character at several sizes, and the grey
// features of the same character on a grey page beside the binary path.
// The plain variant samples every point one pixel read at a time, the way the
// definition reads; it is the baseline the word-based counting is measured
// against.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/picture.h"
#include "engine/recognition/features.h"
#include "engine/scan/cut_region.h"
#include "engine/recognition/grey_features.h"
#include "engine/scan/threshold.h"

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

// The glyph as an anti-aliased grey page: drawn four times larger and
// averaged, paper 235, ink 25.
zor::ColourBitmap greyGlyph(int side) {
  const MonoBitmap big = glyph(side * 4);
  const int w = big.width() / 4, h = big.height() / 4;
  zor::ColourBitmap page(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int n = 0;
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) n += big.isBlack(4 * x + i, 4 * y + j);
      const int g = 235 - 210 * n / 16;
      page.setPixel(x, y, zor::MakeRgb(g, g, g));
    }
  return page;
}

// One marked character on a grey page, both ways: the selection is its ink
// on the black-and-white copy, as a click of the wand takes it.
struct MarkedOnGrey {
  zor::ColourBitmap grey;
  zor::Picture mono;
  zor::TRegion selection;
  zor::TInkLevels levels;
  explicit MarkedOnGrey(int side)
      : grey(greyGlyph(side)), mono(zor::Binarise(grey, zor::OtsuThreshold(grey))),
        selection(zor::TRegion::FromBitmap(mono.mono())), levels(zor::EstimateInkLevels(grey)) {}
};

// The binary path of a marked character: cut from the page, ink box, square, count.
void BM_BinaryCharacter(benchmark::State& state) {
  const MarkedOnGrey m(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(zor::ComputeInkFeatures(zor::CutRegion(m.mono, m.selection)));
  const zor::InkFeatures f = zor::ComputeInkFeatures(zor::CutRegion(m.mono, m.selection));
  state.counters["box"] = f.box.Right - f.box.Left + 1;
}
BENCHMARK(BM_BinaryCharacter)->Arg(12)->Arg(20)->Arg(40)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

// CountCells alone on the same boxes.
void BM_CountCellsOfCharacter(benchmark::State& state) {
  const MarkedOnGrey m(int(state.range(0)));
  const MonoBitmap cut = zor::CutRegion(m.mono, m.selection);
  const TRect box = squareInkBox(cut);
  for (auto _ : state) benchmark::DoNotOptimize(zor::CountCells(cut, box));
}
BENCHMARK(BM_CountCellsOfCharacter)->Arg(12)->Arg(20)->Arg(40)->Arg(100)->Unit(benchmark::kMicrosecond);

// The grey path of the same character, from the same selection.
void BM_GreyCharacter(benchmark::State& state) {
  const MarkedOnGrey m(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(zor::GreyCharacterFeatures(m.grey, m.selection, m.levels));
  state.counters["box"] = zor::GreyCharacterFeatures(m.grey, m.selection, m.levels).box.Right -
                          zor::GreyCharacterFeatures(m.grey, m.selection, m.levels).box.Left + 1;
}
BENCHMARK(BM_GreyCharacter)->Arg(12)->Arg(20)->Arg(40)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
