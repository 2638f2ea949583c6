#pragma once
// What the benchmarks against Leptonica share: the page in Leptonica's
// layout and seconds of a clock duration.
#include <leptonica/allheaders.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "engine/core/mono_bitmap.h"

namespace bench {

// Leptonica keeps 1-bit rows in 32-bit words, most significant bit leftmost.
inline PIX* ToPix(const zor::MonoBitmap& bm) {
  PIX* pix = pixCreate(bm.width(), bm.height(), 1);
  if (!pix) throw std::runtime_error("pixCreate failed");
  l_uint32* data = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  for (int y = 0; y < bm.height(); ++y) {
    const zor::MonoBitmap::Word* row = bm.row(y);
    l_uint32* line = data + std::size_t(y) * wpl;
    for (int i = 0; i < wpl; ++i) {
      const std::uint32_t half = std::uint32_t(row[i / 2] >> (32 * (i % 2)));
      std::uint32_t rev = 0;
      for (int b = 0; b < 32; ++b) rev |= ((half >> b) & 1u) << (31 - b);
      line[i] = rev;
    }
  }
  return pix;
}

inline double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Times ours and Leptonica's on the same input in turn, the one first that
// went second the round before (so neither always meets a cold cache), and
// reports both means in milliseconds and their ratio. Each iteration's time
// is the round's; the benchmark must use manual time.
template <class Ours, class Theirs>
void RunPaired(benchmark::State& state, Ours ours, Theirs theirs) {
  double own = 0, lept = 0;
  bool ownFirst = true;
  for (auto _ : state) {
    double round = 0;
    for (int k = 0; k < 2; ++k) {
      const bool mine = ownFirst == (k == 0);
      const auto t0 = std::chrono::steady_clock::now();
      if (mine) ours(); else theirs();
      const double s = Seconds(std::chrono::steady_clock::now() - t0);
      (mine ? own : lept) += s;
      round += s;
    }
    ownFirst = !ownFirst;
    state.SetIterationTime(round);
  }
  const double n = double(state.iterations());
  state.counters["zorbalin_ms"] = own / n * 1e3;
  state.counters["leptonica_ms"] = lept / n * 1e3;
  state.counters["ratio"] = own / lept;
}

}  // namespace bench
