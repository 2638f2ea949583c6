// A recognition run of ten marked characters over a database of 100,000
// fonts, against the time that plain sequential read() calls take for the
// same pattern bytes. Both forms of pattern files are measured. The database
// is generated once into a temporary directory and read once before timing,
// so the files are in the page cache.
//
// Figures printed at the end: the run/read ratio as the median of paired
// iterations (a run and a read timed back to back, in alternating order, so
// a noisy moment affects both sides of a pair), the Google Benchmark means,
// and the peak anonymous memory of a run (page cache is not counted).
// BM_ScoreHot times the record scorer alone on one cache-hot piece of a
// pattern file, with the score list as it stands halfway through a search.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/database/database.h"
#include "engine/recognition/pattern_finder.h"
#include "engine/recognition/pattern_scan.h"
#include "engine/recognition/search.h"
#include "quiet_progress.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFonts = 100000;
constexpr int kFamilies = 400;
// Ten characters of an ordinary word sample: "H", "a", "e", "g", "n", "o", "r", "s", "t", "1".
const int kChars[10] = {7, 26, 30, 32, 39, 40, 43, 44, 45, 53};

struct Segment {
  double x0, y0, x1, y1;
};

double SegmentDistance(const Segment& s, double x, double y) {
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((x - s.x0) * dx + (y - s.y0) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (s.x0 + t * dx), y - (s.y0 + t * dy));
}

// A glyph-like shape per character and family: a few strokes whose ends,
// weight, slant and width vary by family, rendered at 16 x 16 points per
// cell (Black + White = 4096 as the generator writes).
zor::TFeatureCounts RenderFamily(int ch, int family) {
  std::mt19937 shape(1000u + static_cast<unsigned>(ch));
  std::mt19937 style(5000u + static_cast<unsigned>(family) * 131u + static_cast<unsigned>(ch));
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const int strokes = 2 + static_cast<int>(shape() % 3);
  std::vector<Segment> segs;
  for (int k = 0; k < strokes; ++k) segs.push_back({u(shape), u(shape), u(shape), u(shape)});
  const double weight = 0.04 + 0.08 * u(style);
  const double slant = (u(style) - 0.5) * 0.3;
  const double width = 0.7 + 0.3 * u(style);
  for (auto& s : segs) {
    s.x0 = 0.5 + (s.x0 - 0.5) * width + slant * (0.5 - s.y0) + (u(style) - 0.5) * 0.06;
    s.x1 = 0.5 + (s.x1 - 0.5) * width + slant * (0.5 - s.y1) + (u(style) - 0.5) * 0.06;
    s.y0 += (u(style) - 0.5) * 0.06;
    s.y1 += (u(style) - 0.5) * 0.06;
  }
  zor::TFeatureCounts c{};
  for (int cell = 0; cell < 64; ++cell) {
    int black = 0;
    for (int sy = 0; sy < 16; ++sy)
      for (int sx = 0; sx < 16; ++sx) {
        const double x = ((cell % 8) * 16 + sx + 0.5) / 128.0;
        const double y = ((cell / 8) * 16 + sy + 0.5) / 128.0;
        for (const auto& s : segs)
          if (SegmentDistance(s, x, y) < weight) {
            ++black;
            break;
          }
      }
    c[cell] = {static_cast<std::int16_t>(black * 16), static_cast<std::int16_t>(4096 - black * 16)};
  }
  return c;
}

zor::TFeatureCounts Jitter(zor::TFeatureCounts c, std::mt19937& rng, double sigma) {
  std::normal_distribution<double> n(0.0, sigma);
  for (auto& cell : c) {
    const int b = std::clamp(static_cast<int>(std::lround(cell.Black + n(rng))), 0, 4096);
    cell = {static_cast<std::int16_t>(b), static_cast<std::int16_t>(4096 - b)};
  }
  return c;
}

void Put16(std::string& out, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  out.push_back(static_cast<char>(u & 0xFF));
  out.push_back(static_cast<char>(u >> 8));
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct BenchData {
  fs::path root;
  std::string countsDir, valuesDir;
  std::vector<std::string> countsFiles, valuesFiles;
  std::map<int, zor::TFeatureCounts> marked;
  std::size_t patternBytes = 0;

  BenchData() {
    char tmpl[] = "/tmp/zorbalin-bench-search-XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    root = tmpl;
    countsDir = (root / "counts").string() + "/";
    valuesDir = (root / "values").string() + "/";
    for (const auto& d : {countsDir, valuesDir}) fs::create_directories(fs::path(d) / "DTA");
    std::string catalogue;
    for (int n = 0; n < kFonts; ++n) {
      std::string rec = "Bench Font " + std::to_string(n);
      rec.resize(49, ' ');
      rec += " ADO";
      const std::string pic = std::to_string(n % 30000);
      rec += std::string(5 - pic.size(), ' ') + pic + "\r\n";
      catalogue += rec;
    }
    WriteFile(fs::path(countsDir) / "FONTLIST.IDX", catalogue);
    WriteFile(fs::path(valuesDir) / "FONTLIST.IDX", catalogue);

    for (const int ch : kChars) {
      std::vector<zor::TFeatureCounts> families;
      for (int f = 0; f < kFamilies; ++f) families.push_back(RenderFamily(ch, f));
      std::mt19937 rng(77u + static_cast<unsigned>(ch));
      std::string counts, values;
      counts.reserve(std::size_t(kFonts) * 256);
      values.reserve(std::size_t(kFonts) * 256);
      for (int font = 0; font < kFonts; ++font) {
        const auto c = Jitter(families[(font * 7919) % kFamilies], rng, 60.0);
        for (const auto& cell : c) {
          Put16(counts, cell.Black);
          Put16(counts, cell.White);
        }
        const zor::TFeatureVector v = zor::CountsToFeatures(c);
        values.append(reinterpret_cast<const char*>(v.data()), 256);
      }
      const std::string name = "DTA/" + std::to_string(ch);
      countsFiles.push_back(countsDir + "DTA/c" + std::to_string(ch));
      valuesFiles.push_back(valuesDir + "DTA/a" + std::to_string(ch));
      WriteFile(countsFiles.back(), counts);
      WriteFile(valuesFiles.back(), values);
      patternBytes += counts.size();
      // The marked character: one font's glyph as a scan would give it.
      std::mt19937 scan(9u + static_cast<unsigned>(ch));
      std::string one(counts, std::size_t(4242) * 256, 256);
      zor::TFeatureCounts m;
      std::memcpy(m.data(), one.data(), 256);
      marked[ch] = Jitter(m, scan, 100.0);
    }
  }
  ~BenchData() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

BenchData& Data() {
  static BenchData data;
  return data;
}

std::size_t ReadWhole(const std::vector<std::string>& files) {
  static std::vector<char> buf(1 << 20);
  std::size_t total = 0;
  for (const auto& f : files) {
    const int fd = ::open(f.c_str(), O_RDONLY);
    if (fd < 0) std::abort();
    for (;;) {
      const ssize_t n = ::read(fd, buf.data(), buf.size());
      if (n <= 0) break;
      total += static_cast<std::size_t>(n) + static_cast<unsigned char>(buf[0]);
    }
    ::close(fd);
  }
  return total;
}

// Marks the ten characters again (a run leaves them searched).
void MarkAll(zor::TPatternFinder& finder, zor::TMarkedCharacterBuffer& marked) {
  for (const int ch : kChars) {
    finder.SetSlot(ch, zor::chsEmpty);
    marked.MarkedRect = zor::TRect{0, 0, 200, 200};
    marked.MarkedCounts = Data().marked[ch];
    finder.SetSlot(ch, zor::chsMarked);
  }
}

// threads: the search's threads (0: its default, one per core up to 8).
void RunOnce(const std::string& dir, std::int16_t* count = nullptr, int threads = 0) {
  zor::TDatabase db(dir);
  zor::TMarkedCharacterBuffer marked;
  QuietProgress progress;
  zor::TPatternFinderHooks hooks;
  hooks.progress = &progress;
  zor::TPatternFinder finder(db, marked, zor::LoadThresholds(), hooks);
  finder.SetSearchThreads(threads);
  MarkAll(finder, marked);
  finder.RunSearch();
  if (count) *count = finder.Count();
  benchmark::DoNotOptimize(finder.Conclusion());
}

void BM_ReadBaseline(benchmark::State& state, bool values) {
  const auto& files = values ? Data().valuesFiles : Data().countsFiles;
  ReadWhole(files);  // into the page cache
  for (auto _ : state) benchmark::DoNotOptimize(ReadWhole(files));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Data().patternBytes));
}

void BM_RunSearch(benchmark::State& state, bool values) {
  const std::string& dir = values ? Data().valuesDir : Data().countsDir;
  ReadWhole(values ? Data().valuesFiles : Data().countsFiles);
  std::int16_t count = 0;
  for (auto _ : state) RunOnce(dir, &count);
  state.counters["conclusion"] = count;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Data().patternBytes));
}

// The scorer alone: one piece of the search's size from record 50,000 of the
// first character's file, copied once into its own buffer and scored whole,
// as the search scores a piece, onto the list that records 0 .. 49,999
// leave; with fresh (empty) lists when `fresh`.
void BM_ScoreHot(benchmark::State& state, bool values, bool fresh) {
  const std::string path = (values ? Data().valuesFiles : Data().countsFiles).front();
  const zor::PatternForm form = values ? zor::PatternForm::Values : zor::PatternForm::Counts;
  std::vector<std::uint8_t> file(std::size_t(kFonts) * zor::kPatternRecordSize);
  zor::PatternFileReader reader(path, form);
  if (reader.readAt(file.data(), 0, kFonts) != std::size_t(kFonts)) std::abort();
  zor::TFeatureVector query = zor::CountsToFeatures(Data().marked[kChars[0]]);
  const zor::TEdgeMask mask = zor::EdgeMask(query);
  const zor::TRecordScorer scorer(query, mask, form);
  constexpr std::size_t kHalf = 50000, kPiece = zor::TPatternScanner::kPieceRecords;
  zor::TScoreList start{};
  if (!fresh) scorer.Score(file.data(), kHalf, 0, kHalf, 0, start, zor::kSearchPositions);
  const std::vector<std::uint8_t> piece(file.begin() + kHalf * zor::kPatternRecordSize,
                                        file.begin() + (kHalf + kPiece) * zor::kPatternRecordSize);
  for (auto _ : state) {
    zor::TScoreList list = start;
    scorer.Score(piece.data(), kPiece, 0, kPiece, static_cast<std::int32_t>(kHalf), list, zor::kSearchPositions);
    benchmark::DoNotOptimize(list);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPiece));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPiece * zor::kPatternRecordSize));
}

// All ten characters' files from memory, copied piece by piece into one
// buffer as one thread of the search reads them and, with `score`, each
// piece scored whole from an empty list: the difference of the two is the
// scoring share of a one-thread run.
void BM_ScoreAll(benchmark::State& state, bool values, bool score) {
  const auto& paths = values ? Data().valuesFiles : Data().countsFiles;
  const zor::PatternForm form = values ? zor::PatternForm::Values : zor::PatternForm::Counts;
  std::vector<std::vector<std::uint8_t>> files;
  std::vector<zor::TRecordScorer> scorers;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    files.emplace_back(std::size_t(kFonts) * zor::kPatternRecordSize);
    zor::PatternFileReader reader(paths[i], form);
    if (reader.readAt(files.back().data(), 0, kFonts) != std::size_t(kFonts)) std::abort();
    const zor::TFeatureVector query = zor::CountsToFeatures(Data().marked[kChars[i]]);
    scorers.emplace_back(query, zor::EdgeMask(query), form);
  }
  constexpr std::size_t kPiece = zor::TPatternScanner::kPieceRecords;
  std::vector<std::uint8_t> piece(kPiece * zor::kPatternRecordSize);
  for (auto _ : state) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      zor::TScoreList list{};
      for (std::size_t p = 0; p < std::size_t(kFonts); p += kPiece) {
        const std::size_t len = std::min(kPiece, std::size_t(kFonts) - p);
        std::memcpy(piece.data(), files[i].data() + p * zor::kPatternRecordSize, len * zor::kPatternRecordSize);
        if (!score) continue;
        scorers[i].Score(piece.data(), len, 0, len, static_cast<std::int32_t>(p), list, zor::kSearchPositions);
      }
      benchmark::DoNotOptimize(list);
      benchmark::DoNotOptimize(piece.data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFonts * 10);
}

BENCHMARK_CAPTURE(BM_ScoreHot, counts, false, false);
BENCHMARK_CAPTURE(BM_ScoreHot, values, true, false);
BENCHMARK_CAPTURE(BM_ScoreHot, counts_fresh, false, true);
BENCHMARK_CAPTURE(BM_ScoreHot, values_fresh, true, true);
BENCHMARK_CAPTURE(BM_ScoreAll, counts_copy_only, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScoreAll, counts, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScoreAll, values_copy_only, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScoreAll, values, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadBaseline, counts, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// The scanner alone over the ten counts-form files (page cache), with
// range(0) threads and pieces of range(1) records: how the search scales.
void BM_Scan(benchmark::State& state) {
  const auto& paths = Data().countsFiles;
  ReadWhole(paths);
  std::vector<zor::PatternFileReader> files;
  std::vector<zor::TRecordScorer> scorers;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    files.emplace_back(paths[i], zor::PatternForm::Counts);
    const zor::TFeatureVector query = zor::CountsToFeatures(Data().marked[kChars[i]]);
    scorers.emplace_back(query, zor::EdgeMask(query), zor::PatternForm::Counts);
  }
  zor::TPatternScanner scanner(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      zor::TScoreList list{};
      scanner.Scan(files[i], scorers[i], kFonts, list, zor::kSearchPositions, [](std::size_t) { return true; });
      benchmark::DoNotOptimize(list);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Data().patternBytes));
}
BENCHMARK(BM_Scan)->ArgsProduct({{1, 2, 4, 8}, {1024, 2048, 4096}})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_CAPTURE(BM_RunSearch, counts, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ReadBaseline, values, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_RunSearch, values, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps each benchmark's mean real time for the summary.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;  // in the benchmark's unit (ms)
  double Time(const std::string& prefix) const {
    for (const auto& [name, t] : times)
      if (name.compare(0, prefix.size(), prefix) == 0) return t;
    return 0.0;
  }
};

long StatusKb(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  const std::string k = std::string(key) + ":";
  while (std::getline(f, line))
    if (line.compare(0, k.size(), k) == 0) return std::strtol(line.c_str() + k.size(), nullptr, 10);
  return -1;
}

double Milliseconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Paired {
  double ratio, run, read, lowRatio, highRatio;
};

// `pairs` runs and reads timed back to back, the order alternating.
Paired PairedRatio(bool values, int pairs, int threads) {
  const std::string& dir = values ? Data().valuesDir : Data().countsDir;
  const auto& files = values ? Data().valuesFiles : Data().countsFiles;
  ReadWhole(files);
  RunOnce(dir, nullptr, threads);
  std::vector<double> ratios, runs, reads;
  for (int i = 0; i < pairs; ++i) {
    double run = 0, read = 0;
    const auto timeRun = [&] { run = Milliseconds([&] { RunOnce(dir, nullptr, threads); }); };
    const auto timeRead = [&] { read = Milliseconds([&] { benchmark::DoNotOptimize(ReadWhole(files)); }); };
    if (i % 2) {
      timeRun();
      timeRead();
    } else {
      timeRead();
      timeRun();
    }
    ratios.push_back(run / read);
    runs.push_back(run);
    reads.push_back(read);
  }
  return {Median(ratios), Median(runs), Median(reads), *std::min_element(ratios.begin(), ratios.end()),
          *std::max_element(ratios.begin(), ratios.end())};
}

// Peak anonymous memory during one run, sampled from a second thread.
long PeakAnonGrowthKb(const std::string& dir) {
  std::atomic<bool> stop{false};
  std::atomic<long> peak{0};
  const long before = StatusKb("RssAnon");
  std::thread probe([&] {
    while (!stop.load()) {
      peak = std::max(peak.load(), StatusKb("RssAnon"));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  RunOnce(dir);
  stop = true;
  probe.join();
  peak = std::max(peak.load(), StatusKb("RssAnon"));
  return peak.load() - before;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Data();
  Collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRecognition run: %d fonts, %zu marked characters, %.0f MiB of pattern records\n",
              kFonts, std::size(kChars), Data().patternBytes / 1048576.0);
  constexpr int kPairs = 21;
  const int cores = zor::UsableCores();
  const int defaultThreads = std::clamp(cores, 1, 8);
  std::printf("  %d cores; the search's default: %d threads\n", cores, defaultThreads);
  for (const bool values : {false, true}) {
    const char* form = values ? "values" : "counts";
    std::vector<int> counts{defaultThreads};
    for (const int t : {2, 1})
      if (t < defaultThreads) counts.push_back(t);
    for (const int threads : counts) {
      const Paired p = PairedRatio(values, kPairs, threads);
      std::printf("  %-6s form, %d thread%s: median of %d pairs: run %.1f ms, sequential read() %.1f ms, "
                  "ratio %.2f (pairs %.2f .. %.2f; limit 2.00)\n",
                  form, threads, threads == 1 ? "" : "s", kPairs, p.run, p.read, p.ratio, p.lowRatio,
                  p.highRatio);
    }
    const double run = reporter.Time("BM_RunSearch/" + std::string(form));
    const double base = reporter.Time("BM_ReadBaseline/" + std::string(form));
    if (run > 0 && base > 0)
      std::printf("  %-6s form: benchmark means (default threads): run %.1f ms, read %.1f ms, ratio %.2f\n", form,
                  run, base, run / base);
  }
  const long counts = PeakAnonGrowthKb(Data().countsDir);
  const long values = PeakAnonGrowthKb(Data().valuesDir);
  std::printf("  peak anonymous memory added by a run: counts %.1f MiB, values %.1f MiB (limit 64)\n",
              counts / 1024.0, values / 1024.0);
  std::printf("  process: VmHWM %ld KiB, RssAnon %ld KiB, RssFile %ld KiB (file pages: page cache of the files read)\n",
              StatusKb("VmHWM"), StatusKb("RssAnon"), StatusKb("RssFile"));
  benchmark::Shutdown();
  return 0;
}
