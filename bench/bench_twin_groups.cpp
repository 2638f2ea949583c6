// The twin groups of a large database: reading the 62 pattern files once,
// finding the groups, and the whole update a writer does (read, find,
// write TWINS.TXT). The database has 10,000 fonts in four styles: each a
// copy of a font of ZORBALIN_BENCH_DATABASE (default: random patterns) with
// its fractions moved by up to 0.05 on the mean, so designs come in clusters
// as in a real collection.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/database/database.h"
#include "engine/database/pattern_file.h"
#include "engine/database/write_lock.h"
#include "engine/generator/twin_finder.h"
#include "engine/core/char_index.h"

namespace {

using namespace zor;

constexpr int kFonts = 10000;

// The fractions (in 1/255) of the fonts the copies are made from.
std::vector<std::vector<std::uint8_t>> Sources() {
  std::vector<std::vector<std::uint8_t>> sources;
  if (const char* dir = std::getenv("ZORBALIN_BENCH_DATABASE")) {
    const TDatabase db(dir);
    const TTwinPatterns p = TTwinPatterns::Read(db);
    std::vector<PatternFile> files;
    for (int ch = 0; ch < kCharCount; ++ch) files.push_back(db.OpenPatternFile(ch));
    for (std::int32_t f = 0; f < p.FontCount(); ++f) {
      if (!p.Complete(f)) continue;
      std::vector<std::uint8_t> cells(TTwinPatterns::kCells);
      for (int ch = 0; ch < kCharCount; ++ch) {
        const TFeatureVector v = files[std::size_t(ch)].features(std::size_t(f));
        for (int i = 0; i < 64; ++i) cells[std::size_t(ch * 64 + i)] = std::uint8_t(v[std::size_t(i)] * 255 + 0.5f);
      }
      sources.push_back(std::move(cells));
    }
  }
  std::mt19937 random(1);
  while (sources.size() < 500) {
    std::vector<std::uint8_t> cells(TTwinPatterns::kCells);
    for (auto& c : cells) c = std::uint8_t(std::uniform_int_distribution<int>(0, 255)(random));
    sources.push_back(std::move(cells));
  }
  return sources;
}

const std::string& Database() {
  static const std::string dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zorbalin-twins-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    const std::string d = tmpl + "/";
    TDatabaseHandles h;
    h.SetDatabaseDirectory(0, d);
    h.CreateDatabase(0);
    const auto sources = Sources();
    std::mt19937 random(2);
    std::vector<TFontEntry> entries;
    std::vector<std::string> files(kCharCount);
    for (int f = 0; f < kFonts; ++f) {
      std::vector<std::uint8_t> cells = sources[std::size_t(f) % sources.size()];
      // Moved by up to 0.05 on the mean: some copies stay twins, most not.
      const double move = std::uniform_real_distribution<double>(0, 0.05)(random);
      for (auto& c : cells)
        if (std::uniform_real_distribution<double>(0, 1)(random) < move * 10)
          c = std::uint8_t(std::clamp(int(c) + (random() % 2 ? 25 : -25), 0, 255));
      entries.push_back({"Font " + std::to_string(f), "PRI", 1, " 123"[f % 4]});
      for (int ch = 0; ch < kCharCount; ++ch) {
        TFeatureCounts counts{};
        for (int i = 0; i < 64; ++i)
          counts[std::size_t(i)] = {std::int16_t(cells[std::size_t(ch * 64 + i)]),
                                    std::int16_t(255 - cells[std::size_t(ch * 64 + i)])};
        const PatternRecord r = EncodeCounts(counts);
        files[std::size_t(ch)].append(reinterpret_cast<const char*>(r.data()), r.size());
      }
    }
    TDatabase db(d);
    db.AppendFontEntries(entries);
    for (int ch = 0; ch < kCharCount; ++ch)
      std::ofstream(db.PatternFileName(IndexChar(ch), PatternForm::Counts), std::ios::binary) << files[std::size_t(ch)];
    return d;
  }();
  return dir;
}

void ReadPatterns(benchmark::State& state) {
  const TDatabase db(Database());
  for (auto _ : state) benchmark::DoNotOptimize(TTwinPatterns::Read(db).FontCount());
}

void FindGroups(benchmark::State& state) {
  const TTwinPatterns p = TTwinPatterns::Read(TDatabase(Database()));
  std::size_t groups = 0;
  for (auto _ : state) groups = FindTwinGroups(p).size();
  state.counters["groups"] = double(groups);
}

void UpdateGroups(benchmark::State& state) {
  const TDatabase db(Database());
  const TDatabaseWriteLock lock = TDatabaseWriteLock::Acquire(db.DataDirectory());
  for (auto _ : state) UpdateTwinGroups(db, lock);
}

}  // namespace

BENCHMARK(ReadPatterns)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FindGroups)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UpdateGroups)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(Database());
  return 0;
}
