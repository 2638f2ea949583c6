// Pattern generation speed with the FreeType rasteriser: one font variant
// against FreeType rendering the same 62 glyphs alone (unhinted, at the same
// scale, as the rasteriser draws them), and the database build over many
// variants at 1, 2, 4 and 8 threads. The summary gives medians: the machine
// may be shared, and a median shrugs off the odd slow run.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <unistd.h>

#include <algorithm>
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
#include "platform/fonts/ft_support.h"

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
    {"TeXGyrePagella", "TeX Gyre Pagella", ' '},
};

// Seconds of every iteration, by benchmark name, for the summary.
std::map<std::string, std::vector<double>> gSamples;
void Record(const std::string& name, double seconds) { gSamples[name].push_back(seconds); }
double Median(const std::string& name) {
  const auto it = gSamples.find(name);
  if (it == gSamples.end() || it->second.empty()) return -1;
  std::vector<double> v = it->second;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::filesystem::path FreshDirectory() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "zorbalin-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) std::abort();
  return tmpl;
}

// FreeType alone: the same face at the same scale (the rasteriser's cell
// height request), 62 glyphs loaded unhinted and rendered mono.
class FreeTypeAlone {
 public:
  explicit FreeTypeAlone(const InstalledFace& face) {
    if (FT_Init_FreeType(&lib_) || FT_New_Face(lib_, face.file.c_str(), face.index, &face_)) return;
    ft::SelectTextCharmap(face_);
    // 16.16 scale from font units to 26.6 pixels, rounded as the rasteriser does.
    const long long den = ft::FaceCellUnits(face_).height();
    const long long scale = ((static_cast<long long>(kGeneratorCellHeight) << 23) + den) / (2 * den);
    FT_Size_RequestRec req{};
    req.type = FT_SIZE_REQUEST_TYPE_SCALES;
    req.width = req.height = FT_Long(scale);
    FT_Request_Size(face_, &req);
    for (std::size_t i = 0; i < kCharacters.size(); ++i)
      glyphs_[i] = ft::CharGlyphIndex(face_, static_cast<unsigned char>(kCharacters[i]));
    ok_ = true;
  }
  ~FreeTypeAlone() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  bool ok() const { return ok_; }
  long Render() {
    long pixels = 0;
    for (FT_UInt g : glyphs_) {
      FT_Load_Glyph(face_, g, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
      pixels += long(face_->glyph->bitmap.rows) * face_->glyph->bitmap.pitch;
    }
    return pixels;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  FT_UInt glyphs_[62] = {};
  bool ok_ = false;
};

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// One iteration: FreeType alone, then the generation of the same variant
// (compute, then store into a database that already holds the font), timed
// back to back so that both see the same load on the machine.
void GeneratePatterns(benchmark::State& state, Variant v) {
  FreeTypeRasteriser r;
  if (!r.SelectFont(v.name, v.style, {FontSize::Kind::CellHeight, kGeneratorCellHeight}) || !r.selectedFace()) {
    state.SkipWithError("font not installed");
    return;
  }
  FreeTypeAlone alone(*r.selectedFace());
  if (!alone.ok()) {
    state.SkipWithError("FreeType cannot open the face");
    return;
  }
  const auto dir = FreshDirectory();
  TDatabaseHandles h;
  h.SetDatabaseDirectory(0, dir.string());
  h.CreateDatabase(0);
  TDatabase db(dir.string());
  const TFontEntry entry{v.name, "PRI", 1, v.style};
  StoreFontPatterns(db, entry, ComputeFontPatterns(entry, r, nullptr));
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(alone.Render());
    Record(std::string("freetype/") + v.label, Since(t0));
    t0 = Clock::now();
    const ComputedFont computed = ComputeFontPatterns(entry, r, nullptr);
    const double compute = Since(t0);
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(StoreFontPatterns(db, entry, computed));
    Record(std::string("store/") + v.label, Since(t1));
    Record(std::string("compute/") + v.label, compute);
    Record(std::string("generate/") + v.label, Since(t0));
  }
  std::filesystem::remove_all(dir);
}

// The files of a new font (a fresh database each time, so the catalogue
// entry is appended and synced).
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
    Record(std::string("storenew/") + v.label, Since(t0));
    state.PauseTiming();
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
}


// Up to `most` installed variants that hold all 62 characters.
std::vector<FontJob> BuildJobs(std::size_t most) {
  std::vector<FontJob> jobs;
  std::set<std::pair<std::string, char>> seen;
  FreeTypeRasteriser probe;
  for (bool trueType : {true, false})
    for (const std::string& line : InstalledFontListLines(trueType)) {
      const TFontEntry e = FontEntryFromListEntry(line);
      if (jobs.size() >= most || !seen.insert({e.Name, e.Style}).second) continue;
      if (!probe.SelectFont(e.Name, e.Style, {FontSize::Kind::CellHeight, 512})) continue;
      bool all = true;
      for (char c : kCharacters) all = all && probe.HasGlyph(c);
      if (all) jobs.push_back({e});
    }
  return jobs;
}

// range(0) threads over at most range(1) fonts: a small build, where the
// fixed costs of a build (creating the database, the last batch's flushes)
// weigh, and one the size of the default database.
void Build(benchmark::State& state) {
  static std::map<std::size_t, std::vector<FontJob>> sets;
  const auto most = static_cast<std::size_t>(state.range(1));
  if (!sets.count(most)) sets[most] = BuildJobs(most);
  const std::vector<FontJob>& jobs = sets[most];
  const int threads = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const auto dir = FreshDirectory();
    TDatabase db(dir.string());
    state.ResumeTiming();
    const auto t0 = Clock::now();
    const BuildResult result = BuildDatabase(db, jobs, MakeFreeTypeRasteriser, threads);
    Record("build/" + std::to_string(jobs.size()) + "/" + std::to_string(threads),
           std::chrono::duration<double>(Clock::now() - t0).count());
    state.PauseTiming();
    if (result.added.size() != jobs.size()) state.SkipWithError("fonts were rejected");
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  state.counters["fonts"] = double(jobs.size());
}

void Summary() {
  std::printf("\nGeneration against FreeType rendering alone, timed in the same iterations (medians):\n");
  for (const Variant& v : kVariants) {
    const double g = Median(std::string("generate/") + v.label);
    const double f = Median(std::string("freetype/") + v.label);
    const double c = Median(std::string("compute/") + v.label);
    const double k = Median(std::string("store/") + v.label);
    const double n = Median(std::string("storenew/") + v.label);
    if (g < 0 || f < 0 || c < 0 || k < 0) continue;
    char storeNew[32] = "not run";
    if (n >= 0) std::snprintf(storeNew, sizeof storeNew, "%.2f", n * 1e3);
    std::printf("  %-18s compute+store %6.2f ms (compute %5.2f, store %5.2f; new font %s)"
                "  FreeType %5.2f ms  ratio %.2f\n",
                v.label, g * 1e3, c * 1e3, k * 1e3, storeNew, f * 1e3, g / f);
  }
  // Build sizes as recorded ("build/<fonts>/<jobs>").
  std::set<int> sizes;
  for (const auto& [name, samples] : gSamples)
    if (name.rfind("build/", 0) == 0) sizes.insert(std::atoi(name.c_str() + 6));
  for (const int n : sizes) {
    const std::string prefix = "build/" + std::to_string(n) + "/";
    const double one = Median(prefix + "1");
    if (one < 0) continue;
    std::printf("Database build of %d variants (%u cores):\n", n, std::thread::hardware_concurrency());
    for (int t : {1, 2, 4, 8}) {
      const double b = Median(prefix + std::to_string(t));
      if (b < 0) continue;
      const double speedup = one / b;
      std::printf("  jobs %d  %8.1f ms   speedup %.2f   (%.2f x jobs)\n", t, b * 1e3, speedup, speedup / t);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const Variant& v : kVariants) {
    benchmark::RegisterBenchmark((std::string("Generate/") + v.label).c_str(), GeneratePatterns, v)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark((std::string("StoreNewFont/") + v.label).c_str(), StoreNew, v)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
  }
  benchmark::RegisterBenchmark("BuildDatabase", Build)
      ->ArgsProduct({{1, 2, 4, 8}, {48, 400}})
      ->Iterations(5)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Summary();
  return 0;
}
