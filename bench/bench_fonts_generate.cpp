// Pattern generation speed with the FreeType rasteriser: one font variant
// against FreeType rendering the same 62 glyphs alone, and the database build
// over many variants at 1, 2, 4 and 8 threads.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/database/database.h"
#include "engine/generator/build_database.h"
#include "engine/generator/pattern_generator.h"
#include "platform/fonts/font_catalog.h"
#include "platform/fonts/ft_rasteriser.h"

namespace {

using namespace zor;
using Clock = std::chrono::steady_clock;

const std::string kCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

struct Variant {
  const char* label;
  const char* name;
  char style;
};
const Variant kVariants[] = {
    {"DejaVuSans", "DejaVu Sans", ' '},
    {"DejaVuSerifItalic", "DejaVu Serif", '2'},
    {"LiberationSansBold", "Liberation Sans", '1'},
    {"NimbusRoman", "Nimbus Roman", ' '},
};

// Best seconds per iteration, by benchmark name, for the summary.
std::map<std::string, double> gBest;
void Record(const std::string& name, double seconds) {
  auto [it, fresh] = gBest.emplace(name, seconds);
  if (!fresh) it->second = std::min(it->second, seconds);
}

std::filesystem::path FreshDirectory() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "zorbalin-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) std::abort();
  return tmpl;
}

void GeneratePatterns(benchmark::State& state, Variant v) {
  FreeTypeRasteriser r;
  if (!r.SelectFont(v.name, v.style, {FontSize::Kind::CellHeight, kGeneratorCellHeight})) {
    state.SkipWithError("font not installed");
    return;
  }
  const auto dir = FreshDirectory();
  TDatabaseHandles h;
  h.SetDatabaseDirectory(0, dir.string());
  h.CreateDatabase(0);
  TDatabase db(dir.string());
  const TFontEntry entry{v.name, "PRI", 1, v.style};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const ComputedFont computed = ComputeFontPatterns(entry, r, nullptr);
    benchmark::DoNotOptimize(StoreFontPatterns(db, entry, computed));
    Record(std::string("generate/") + v.label, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  std::filesystem::remove_all(dir);
}

// The two halves apart: drawing and counting, and the files of a new font
// (a fresh database each time, so the catalogue entry is appended).
void ComputeOnly(benchmark::State& state, Variant v) {
  FreeTypeRasteriser r;
  const TFontEntry entry{v.name, "PRI", 1, v.style};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(ComputeFontPatterns(entry, r, nullptr).complete);
    Record(std::string("compute/") + v.label, std::chrono::duration<double>(Clock::now() - t0).count());
  }
}

void StoreNew(benchmark::State& state, Variant v) {
  FreeTypeRasteriser r;
  const TFontEntry entry{v.name, "PRI", 1, v.style};
  const ComputedFont computed = ComputeFontPatterns(entry, r, nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    const auto dir = FreshDirectory();
    TDatabaseHandles h;
    h.SetDatabaseDirectory(0, dir.string());
    h.CreateDatabase(0);
    TDatabase db(dir.string());
    state.ResumeTiming();
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(StoreFontPatterns(db, entry, computed));
    Record(std::string("store/") + v.label, std::chrono::duration<double>(Clock::now() - t0).count());
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
}

// FreeType alone: the same face at the same scale, 62 glyphs rendered mono.
void FreeTypeOnly(benchmark::State& state, Variant v) {
  FreeTypeRasteriser r;
  if (!r.SelectFont(v.name, v.style, {FontSize::Kind::CellHeight, kGeneratorCellHeight}) || !r.selectedFace()) {
    state.SkipWithError("font not installed");
    return;
  }
  const InstalledFace face = *r.selectedFace();
  const double em = r.emPixels();
  FT_Library lib = nullptr;
  FT_Face ft = nullptr;
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, face.file.c_str(), face.index, &ft)) {
    state.SkipWithError("FreeType cannot open the face");
    return;
  }
  FT_Set_Char_Size(ft, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    long pixels = 0;
    for (char c : kCharacters) {
      FT_Load_Char(ft, FT_ULong(static_cast<unsigned char>(c)), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
      pixels += long(ft->glyph->bitmap.rows) * ft->glyph->bitmap.pitch;
    }
    benchmark::DoNotOptimize(pixels);
    Record(std::string("freetype/") + v.label, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  FT_Done_Face(ft);
  FT_Done_FreeType(lib);
}

std::vector<FontJob> BuildJobs() {
  std::vector<FontJob> jobs;
  std::set<std::pair<std::string, char>> seen;
  FreeTypeRasteriser probe;
  for (bool trueType : {true, false})
    for (const std::string& line : InstalledFontListLines(trueType)) {
      const TFontEntry e = FontEntryFromListEntry(line);
      if (jobs.size() >= 40 || !seen.insert({e.Name, e.Style}).second) continue;
      if (!probe.SelectFont(e.Name, e.Style, {FontSize::Kind::CellHeight, 512})) continue;
      bool all = true;
      for (char c : kCharacters) all = all && probe.HasGlyph(c);
      if (all) jobs.push_back({e});
    }
  return jobs;
}

void Build(benchmark::State& state) {
  static const std::vector<FontJob> jobs = BuildJobs();
  const int threads = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const auto dir = FreshDirectory();
    TDatabase db(dir.string());
    state.ResumeTiming();
    const auto t0 = Clock::now();
    const BuildResult result = BuildDatabase(db, jobs, MakeFreeTypeRasteriser, threads);
    Record("build/" + std::to_string(threads), std::chrono::duration<double>(Clock::now() - t0).count());
    state.PauseTiming();
    if (result.added.size() != jobs.size()) state.SkipWithError("fonts were rejected");
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  state.counters["fonts"] = double(jobs.size());
}

void Summary() {
  std::printf("\nGeneration against FreeType rendering alone (best of the runs):\n");
  for (const Variant& v : kVariants) {
    const auto g = gBest.find(std::string("generate/") + v.label);
    const auto f = gBest.find(std::string("freetype/") + v.label);
    const auto c = gBest.find(std::string("compute/") + v.label);
    const auto n = gBest.find(std::string("store/") + v.label);
    if (g == gBest.end() || f == gBest.end() || c == gBest.end() || n == gBest.end()) continue;
    std::printf("  %-20s generate+store %7.2f ms  (compute %6.2f, store new %6.2f)  FreeType %6.2f ms"
                "  ratio %.2f  (compute alone %.2f)\n",
                v.label, g->second * 1e3, c->second * 1e3, n->second * 1e3, f->second * 1e3,
                g->second / f->second, c->second / f->second);
  }
  const auto one = gBest.find("build/1");
  if (one == gBest.end()) return;
  std::printf("Database build of %zu variants (%u cores):\n", BuildJobs().size(),
              std::thread::hardware_concurrency());
  for (int t : {1, 2, 4, 8}) {
    const auto b = gBest.find("build/" + std::to_string(t));
    if (b == gBest.end()) continue;
    const double speedup = one->second / b->second;
    std::printf("  jobs %d  %8.1f ms   speedup %.2f   (%.2f x jobs)\n", t, b->second * 1e3, speedup,
                speedup / t);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const Variant& v : kVariants) {
    benchmark::RegisterBenchmark((std::string("Generate/") + v.label).c_str(), GeneratePatterns, v)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
    benchmark::RegisterBenchmark((std::string("ComputeOnly/") + v.label).c_str(), ComputeOnly, v)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
    benchmark::RegisterBenchmark((std::string("StoreNewFont/") + v.label).c_str(), StoreNew, v)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
    benchmark::RegisterBenchmark((std::string("FreeTypeOnly/") + v.label).c_str(), FreeTypeOnly, v)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
  }
  benchmark::RegisterBenchmark("BuildDatabase", Build)
      ->Arg(1)->Arg(2)->Arg(4)->Arg(8)
      ->Iterations(2)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Summary();
  return 0;
}
