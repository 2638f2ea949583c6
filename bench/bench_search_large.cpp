// A recognition run of ten marked characters over a large database of real
// patterns (ZORBALIN_LARGE_DB, made by make_large_database; bench/run_scale.sh
// sets it up), with the pattern files in the page cache: a whole run from
// the marked slots to the conclusion, on the search's default threads and on
// one. The marked characters are the patterns of one catalogued font with a
// little noise, so the run ranks a real font first, as on a clean scan.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/database/database.h"
#include "engine/recognition/pattern_finder.h"
#include "engine/recognition/search.h"
#include "quiet_progress.h"

namespace {

// "H", "a", "e", "g", "n", "o", "r", "s", "t", "1": an ordinary word sample.
const char kChars[] = "Haegnorst1";

std::string Dir() {
  const char* d = std::getenv("ZORBALIN_LARGE_DB");
  return d ? std::string(d) : std::string();
}

// The counts of font `font` for each character, each cell's black count
// moved by a few sample points.
std::vector<zor::TFeatureCounts> MarkedCounts(const zor::TDatabase& db, std::int32_t font) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> d(-40, 40);
  std::vector<zor::TFeatureCounts> out;
  for (const char c : std::string(kChars)) {
    const zor::PatternFile file = db.OpenPatternFile(zor::CharIndex(c));
    zor::TFeatureCounts counts = zor::DecodeCounts(file.record(static_cast<std::size_t>(font)));
    for (auto& cell : counts) {
      const int total = cell.Black + cell.White;
      const int black = std::clamp(cell.Black + d(rng), 0, total);
      cell = {static_cast<std::int16_t>(black), static_cast<std::int16_t>(total - black)};
    }
    out.push_back(counts);
  }
  return out;
}

void WarmPatternFiles(const zor::TDatabase& db) {
  for (int ch = 0; ch < zor::kCharCount; ++ch) {
    std::ifstream f(db.PatternFileToRead(ch).path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    benchmark::DoNotOptimize(bytes.data());
  }
}

void BM_LargeSearch(benchmark::State& state, int threads) {
  zor::TDatabase db(Dir());
  const std::int32_t target = db.FontCount() / 3;
  const std::vector<zor::TFeatureCounts> marked = MarkedCounts(db, target);
  WarmPatternFiles(db);
  std::int32_t first = -1;
  for (auto _ : state) {
    zor::TMarkedCharacterBuffer buffer;
    QuietProgress progress;
    zor::TPatternFinderHooks hooks;
    hooks.progress = &progress;
    zor::TPatternFinder finder(db, buffer, zor::LoadThresholds(), hooks);
    finder.SetSearchThreads(threads);
    for (std::size_t k = 0; k < marked.size(); ++k) {
      const int ch = zor::CharIndex(kChars[k]);
      buffer.MarkedRect = zor::TRect{0, 0, 200, 200};
      buffer.MarkedCounts = marked[k];
      finder.SetSlot(ch, zor::chsMarked);
    }
    finder.RunSearch();
    benchmark::DoNotOptimize(finder.Conclusion());
    if (finder.Count() > 0) first = finder.Conclusion().Entries[0].Font;
  }
  state.counters["fonts"] = db.FontCount();
  state.counters["marked_font"] = target;
  state.counters["first"] = first;
}

}  // namespace

int main(int argc, char** argv) {
  if (Dir().empty() || !std::filesystem::exists(std::filesystem::path(Dir()) / "FONTLIST.IDX")) {
    std::fprintf(stderr, "set ZORBALIN_LARGE_DB to a database (bench/run_scale.sh makes one)\n");
    return 2;
  }
  benchmark::RegisterBenchmark("LargeSearch/default_threads", BM_LargeSearch, 0)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LargeSearch/one_thread", BM_LargeSearch, 1)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
