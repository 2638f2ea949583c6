// Accuracy of binary against grey features on small grey text, with the
// glyphs' true places known: for an even spread of a database's fonts, a
// line of text is set as a grey scan shows it, every character is "clicked"
// (the wand on the black-and-white page's shapes on its glyph), its features
// are taken both ways, and the fonts are ranked as the recognition run ranks
// them. Prints top-1, top-5 and the mean rank of the right font each way,
// and how far the grey ink boxes' edges lie from the true ones.
//
//   zorbalin-feature-accuracy --data DIR [--fonts N] [--cell PX] [--text T]
//       [--mode aa|render] [--blur R] [--sigma S] [--noise N] [--rotate DEG]
//       [--split] [--true-levels] [--fringe PX] [--floor C] [--ink-cut C]
//       [--proportions DIR [--margin M]... [--weight W]] [--jobs N]
//
// Modes: "aa" draws 8 times larger and averages 8 x 8 blocks, as an
// anti-aliased rendering or a scanner's sensor does; "render" draws at the
// size itself and blurs it by a box of radius --blur (at least 1), as
// zorbalin-render --grey does. --sigma adds a normal blur (a scanner's
// optics), --noise normal grey noise; paper 235, ink 25. --split selects each
// glyph's own black pixels instead of clicking shapes (a perfect finder of
// characters); --true-levels gives the grey features the page's real levels
// instead of estimated ones; --fringe, --floor and --ink-cut set the grey
// features' options. --proportions names a directory whose PROPORT.DAT holds
// the fonts' proportions (measured and written there first when missing);
// each --margin then ranks once more with the near ties within it ordered
// by proportion (--weight: of the mismatch beside the distance, for both
// kinds of features; by default the engine's own for each).
#include <algorithm>
#include <atomic>
#include <memory>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/colour_bitmap.h"
#include "engine/core/errors.h"
#include "engine/core/mono_bitmap.h"
#include "engine/core/picture.h"
#include "engine/database/database.h"
#include "engine/generator/pattern_generator.h"
#include "engine/generator/proportion_recorder.h"
#include "engine/core/char_index.h"
#include "engine/recognition/conclusion.h"
#include "engine/recognition/features.h"
#include "engine/recognition/proportion_file.h"
#include "engine/recognition/proportions.h"
#include "engine/recognition/score_table.h"
#include "engine/recognition/search.h"
#include "engine/recognition/thresholds.h"
#include "engine/scan/cut_region.h"
#include "engine/recognition/grey_features.h"
#include "engine/scan/ink_levels.h"
#include "engine/scan/threshold.h"
#include "engine/scan/wand.h"
#include "platform/fonts/ft_rasteriser.h"
#include "page_effects.h"

namespace {

using namespace zor;

struct Args {
  std::string data;
  int fonts = 100;
  int cell = 24;
  std::string text = "Hamburgefonts";
  std::string mode = "aa";
  int blur = 0;
  double sigma = 0;
  double noise = 0;
  double rotate = 0;
  int jobs = 6;
  bool trueLevels = false;
  bool truthSelection = false;
  TGreyFeatureOptions grey;
  std::string proportions;      // a directory holding (or to hold) PROPORT.DAT
  std::vector<double> margins;  // of the near ties ordered by proportions
  double weightBinary = kBinaryProportionOrder.weight, weightGrey = kGreyProportionOrder.weight;
};

constexpr int kMissingRank = 62;
constexpr double kPaper = 235, kInk = 25;

// Every font's pattern of every character, read once.
struct Patterns {
  int fonts = 0;
  std::vector<std::optional<TFeatureVector>> records;  // [ch * fonts + font]
  const std::optional<TFeatureVector>& at(int ch, int font) const {
    return records[std::size_t(ch) * std::size_t(fonts) + std::size_t(font)];
  }
};

Patterns ReadAll(const TDatabase& db) {
  Patterns p;
  p.fonts = db.FontCount();
  p.records.resize(std::size_t(kCharCount) * std::size_t(p.fonts));
  for (int ch = 0; ch < kCharCount; ++ch)
    for (int f = 0; f < p.fonts; ++f) p.records[std::size_t(ch) * std::size_t(p.fonts) + std::size_t(f)] = db.ReadPattern(f, ch);
  return p;
}

// The run's ranking from the slots' features: search, conclusion, the
// refinement of fonts missing one character, the penalty.
TConclusion ConclusionOf(const Patterns& pats, const TThresholds& th,
                         const std::vector<std::optional<TFeatureVector>>& slots) {
  TScoreTable table;
  ClearAllScores(table);
  for (int ch = 0; ch < kCharCount; ++ch) {
    if (!slots[std::size_t(ch)]) continue;
    for (int f = 0; f < pats.fonts; ++f) {
      const auto& p = pats.at(ch, f);
      if (!p) continue;
      const double d = ComparePattern(*slots[std::size_t(ch)], *p);
      if (d > -1.0) InsertScore(table, ch, f, d, kSearchPositions);
    }
  }
  TConclusion c;
  ClearExtraScores(table);
  if (!GatherConclusion(c, table, th)) return TConclusion{};
  if (c.CharsWithHits > 1) {
    bool changed = false;
    const int missingOne = c.CharsWithHits - 1;
    for (int k = 0;;) {
      if (k < c.Count && c.Entries[std::size_t(k)].CharCount == missingOne && c.Entries[std::size_t(k)].MatchClass < 3) {
        const std::int32_t f = c.Entries[std::size_t(k)].Font;
        for (int ch = 0; ch < kCharCount; ++ch) {
          if (!slots[std::size_t(ch)] || !IsSaturated(table, ch) || FindScorePosition(table[std::size_t(ch)], f) != 0)
            continue;
          const auto& p = pats.at(ch, f);
          const double d = p ? ComparePattern(*slots[std::size_t(ch)], *p) : kRejectedDistance;
          if (d > -1.0 && ClassifyDistance(th, d, 1) < 3) {
            InsertScore(table, ch, f, d, kScorePositions);
            changed = true;
          }
          break;
        }
      }
      if (k + 1 < c.Count && c.Entries[std::size_t(k + 1)].CharCount >= missingOne) ++k;
      else break;
    }
    if (changed) GatherConclusion(c, table, th);
  }
  if (c.Count > 0) ApplyMissingPenalty(c);
  return c;
}

// Two fonts are one design here when their patterns differ by under 2 % of
// ink on average over the characters both have.
bool SameDesign(const Patterns& pats, int a, int b) {
  if (a == b) return true;
  double sum = 0;
  int n = 0;
  for (int ch = 0; ch < kCharCount; ++ch) {
    const auto &pa = pats.at(ch, a), &pb = pats.at(ch, b);
    if (!pa || !pb) continue;
    for (int c = 0; c < 64; ++c) sum += std::abs((*pa)[std::size_t(c)] - (*pb)[std::size_t(c)]);
    n += 64;
  }
  return n > 0 && sum / n < 0.02;
}

// The right font's place in the conclusion, exactly and with its twins
// counted as right.
struct Ranks {
  int exact = kMissingRank, twin = kMissingRank;
};
Ranks RankIn(const Patterns& pats, const TConclusion& c, int font) {
  Ranks r;
  for (int k = 0; k < c.Count; ++k) {
    const int f = c.Entries[std::size_t(k)].Font;
    if (r.twin == kMissingRank && SameDesign(pats, f, font)) r.twin = k + 1;
    if (f == font) {
      r.exact = k + 1;
      break;
    }
  }
  return r;
}

using Cover = std::vector<float>;  // page-sized coverage, row-major

// The k x k blocks' share of ink.
Cover Downsample(const MonoBitmap& in, int k, int w, int h) {
  Cover out(std::size_t(w) * h, 0.0f);
  for (int y = 0; y < in.height(); ++y)
    for (int x = 0; x < in.width(); ++x)
      if (in.isBlack(x, y)) out[std::size_t(y / k) * w + x / k] += 1.0f / float(k * k);
  return out;
}

// Mean over the (2r+1)^2 square around each pixel.
Cover BoxBlur(const Cover& in, int w, int h, int r) {
  if (r <= 0) return in;
  Cover out(in.size(), 0.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double s = 0;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          const int xx = x + dx, yy = y + dy;
          if (xx >= 0 && yy >= 0 && xx < w && yy < h) s += in[std::size_t(yy) * w + xx];
        }
      out[std::size_t(y) * w + x] = float(s / ((2 * r + 1) * (2 * r + 1)));
    }
  return out;
}

// Normal blur of spread sigma pixels, as a scanner's optics blur.
Cover GaussBlur(const Cover& in, int w, int h, double sigma) {
  if (sigma <= 0) return in;
  const int r = int(std::ceil(3 * sigma));
  std::vector<double> k(std::size_t(2 * r + 1));
  double sum = 0;
  for (int i = -r; i <= r; ++i) sum += k[std::size_t(i + r)] = std::exp(-0.5 * i * i / (sigma * sigma));
  for (double& v : k) v /= sum;
  Cover tmp(in.size(), 0.0f), out(in.size(), 0.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double s = 0;
      for (int i = -r; i <= r; ++i)
        if (x + i >= 0 && x + i < w) s += k[std::size_t(i + r)] * in[std::size_t(y) * w + x + i];
      tmp[std::size_t(y) * w + x] = float(s);
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double s = 0;
      for (int i = -r; i <= r; ++i)
        if (y + i >= 0 && y + i < h) s += k[std::size_t(i + r)] * tmp[std::size_t(y + i) * w + x];
      out[std::size_t(y) * w + x] = float(s);
    }
  return out;
}

struct Trial {
  int font = -1;
  bool set = false;
  Ranks rankBinary, rankGrey;
  // With the near ties ordered by proportions, at each margin asked for.
  std::vector<Ranks> refinedBinary, refinedGrey;
  double edgeError = 0;  // sum of |edge - true edge| of the grey ink boxes
  int edges = 0;
};

// A line of text as the scan shows it, and the truth about each glyph.
struct Line {
  int w = 0, h = 0;
  ColourBitmap page;
  Cover cover;                 // the page's ink
  std::vector<char> chars;
  std::vector<Cover> own;      // each glyph's own ink
  std::vector<TInkBoxF> truth; // each glyph's ink box
};

class Runner {
 public:
  Runner(const Args& a, const Patterns& p, const TDatabase& db, TProportionLookup proportions)
      : args_(a), pats_(p), db_(db), proportions_(std::move(proportions)) {}

  Trial Run(FreeTypeRasteriser& r, int font) {
    Trial t;
    t.font = font;
    const TFontEntry e = db_.ReadFontEntry(font);
    const int k = args_.mode == "aa" ? 8 : 1;
    if (!r.SelectFont(e.Name, e.Style, FontSize{FontSize::Kind::CellHeight, args_.cell * k})) return t;
    t.set = true;
    const Line line = SetLine(r, k, unsigned(font + 1));
    const Picture mono(Binarise(line.page, OtsuThreshold(line.page)));
    TInkLevels levels = EstimateInkLevels(line.page);
    if (args_.trueLevels) levels = {kPaper, kInk, true};

    std::vector<std::optional<TFeatureVector>> binary(kCharCount), grey(kCharCount);
    std::vector<TMarkedBox> boxesBinary, boxesGrey;
    for (std::size_t g = 0; g < line.chars.size(); ++g) {
      const int ch = CharIndex(line.chars[g]);
      if (ch < 0 || binary[std::size_t(ch)] || grey[std::size_t(ch)]) continue;
      const TRegion sel = Click(line, mono, g);
      if (sel.isEmpty()) continue;
      const MonoBitmap cut = CutRegion(mono, sel);
      const InkFeatures b = ComputeInkFeatures(cut);
      if (b.hasCounts) {
        binary[std::size_t(ch)] = CountsToFeatures(b.counts);
        TRect ink{0, 0, cut.width(), cut.height()};
        FindInkBox(cut, ink);
        boxesBinary.push_back({ch, double(ink.Right - ink.Left + 1), double(ink.Bottom - ink.Top + 1)});
      }
      const TGreyFeatures gf = GreyCharacterFeatures(line.page, sel, levels, args_.grey);
      if (!gf.ok) continue;
      grey[std::size_t(ch)] = gf.features;
      boxesGrey.push_back({ch, gf.inkBox.width(), gf.inkBox.height()});
      // Off by a pixel or more is a selection holding another glyph.
      const TInkBoxF& tb = line.truth[g];
      const double err[] = {gf.inkBox.left - tb.left, gf.inkBox.top - tb.top, gf.inkBox.right - tb.right,
                            gf.inkBox.bottom - tb.bottom};
      if (std::all_of(std::begin(err), std::end(err), [](double v) { return std::abs(v) < 1; })) {
        for (double v : err) t.edgeError += std::abs(v);
        t.edges += 4;
      }
    }
    TConclusion cb = ConclusionOf(pats_, th_, binary), cg = ConclusionOf(pats_, th_, grey);
    t.rankBinary = RankIn(pats_, cb, font);
    t.rankGrey = RankIn(pats_, cg, font);
    for (double margin : args_.margins) {
      TConclusion b = cb, g = cg;
      OrderNearTiesByProportions(b, proportions_, boxesBinary, {margin, args_.weightBinary});
      OrderNearTiesByProportions(g, proportions_, boxesGrey, {margin, args_.weightGrey});
      t.refinedBinary.push_back(RankIn(pats_, b, font));
      t.refinedGrey.push_back(RankIn(pats_, g, font));
    }
    return t;
  }

 private:
  // Draws each glyph k times larger on its own, turns it, averages k x k
  // blocks and blurs; the page is their union in grey with noise.
  Line SetLine(FreeTypeRasteriser& r, int k, unsigned seed) const {
    Line line;
    const int margin = args_.cell / 2;
    line.w = (r.TextWidth(args_.text) + 2 * margin * k + k - 1) / k;
    line.h = args_.cell + 2 * margin;
    const int w = line.w, h = line.h;
    const int box = k == 1 ? std::max(args_.blur, 1) : args_.blur;
    auto blur = [&](const Cover& c) { return GaussBlur(BoxBlur(c, w, h, box), w, h, args_.sigma); };
    MonoBitmap all(w * k, h * k);
    int pen = margin * k;
    for (char c : args_.text) {
      MonoBitmap one(w * k, h * k);
      r.DrawText(one, pen, margin * k, std::string(1, c));
      pen += r.TextWidth(std::string(1, c));
      one = zor::tools::Rotate(one, args_.rotate);
      for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
          if (one.isBlack(x, y)) all.setPixel(x, y, true);
      TRect tb;
      line.truth.push_back(RawInkBox(one, tb) ? TInkBoxF{tb.Left / double(k), tb.Top / double(k),
                                                         (tb.Right + 1) / double(k), (tb.Bottom + 1) / double(k)}
                                              : TInkBoxF{});
      line.own.push_back(blur(Downsample(one, k, w, h)));
      line.chars.push_back(c);
    }
    line.cover = blur(Downsample(all, k, w, h));
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, args_.noise > 0 ? args_.noise : 1.0);
    line.page = ColourBitmap(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double v = kPaper - (kPaper - kInk) * line.cover[std::size_t(y) * w + x];
        if (args_.noise > 0) v += noise(rng);
        const int g = int(std::clamp(std::lround(v), 0L, 255L));
        line.page.setPixel(x, y, MakeRgb(g, g, g));
      }
    return line;
  }

  // The selection of glyph g: the wand on every black shape that is mostly
  // its ink, as a user clicks; with --split, only the black pixels that are
  // mostly its ink, as a perfect finder of characters would cut them.
  TRegion Click(const Line& line, const Picture& mono, std::size_t g) const {
    auto mine = [&](int x, int y) {
      const std::size_t i = std::size_t(y) * line.w + x;
      return mono.mono().isBlack(x, y) && line.own[g][i] >= 0.5f * line.cover[i];
    };
    if (args_.truthSelection) {
      TRegionBuilder b;
      for (int y = 0; y < line.h; ++y)
        for (int x = 0; x < line.w; ++x)
          if (mine(x, y)) b.addRun(y, x, x + 1);
      return b.take();
    }
    TRegion sel;
    Picture picture = mono;  // the wand may convert a picture; this one is black and white already
    for (int y = 0; y < line.h; ++y)
      for (int x = 0; x < line.w; ++x)
        if (mine(x, y) && !sel.contains(x, y))
          if (const auto region = WandRegion(picture, x, y)) sel = sel | *region;
    return sel;
  }

  const Args& args_;
  const Patterns& pats_;
  const TDatabase& db_;
  TProportionLookup proportions_;
  const TThresholds th_ = LoadThresholds(TextTable::Builtin());
};

// The proportions of every font of db, drawn as the generator draws them,
// written to side's file.
void MeasureProportions(const TDatabase& db, const TDatabase& side, int jobs) {
  const std::vector<TFontEntry> entries = db.ReadFontEntries();
  std::vector<std::optional<TFontProportions>> measured(entries.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (int j = 0; j < jobs; ++j)
    pool.emplace_back([&] {
      FreeTypeRasteriser r;
      for (std::size_t i; (i = next++) < entries.size();) {
        try {
          measured[i] = ProportionsOf(ComputeFontPatterns(entries[i], r, nullptr, std::int32_t(i)));
        } catch (const ZorError&) {
          // not installed: unknown
        }
      }
    });
  for (auto& t : pool) t.join();
  for (std::size_t i = 0; i < measured.size(); ++i)
    if (measured[i]) WriteFontProportions(side, std::int32_t(i), *measured[i]);
}

void Report(const char* what, const std::vector<Ranks>& ranks) {
  const double n = double(ranks.size());
  if (n == 0) return;
  auto share = [&](auto pred) { return 100.0 * double(std::count_if(ranks.begin(), ranks.end(), pred)) / n; };
  double mean = 0;
  for (const Ranks& r : ranks) mean += r.exact;
  std::printf("%-36s n=%d  top-1 %5.1f%%  top-5 %5.1f%%  mean rank %5.2f  with twins: top-1 %5.1f%%  top-5 %5.1f%%\n",
              what, int(n), share([](const Ranks& r) { return r.exact == 1; }),
              share([](const Ranks& r) { return r.exact <= 5; }), mean / n,
              share([](const Ranks& r) { return r.twin == 1; }), share([](const Ranks& r) { return r.twin <= 5; }));
}

int Usage() {
  std::fputs("usage: zorbalin-feature-accuracy --data DIR [--fonts N] [--cell PX] [--text T]\n"
             "         [--mode aa|render] [--blur R] [--sigma S] [--noise N] [--rotate DEG]\n"
             "         [--split] [--true-levels] [--fringe PX] [--floor C] [--ink-cut C]\n"
             "         [--proportions DIR [--margin M]... [--weight W]] [--jobs N]\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  for (int i = 1; i < argc; ++i) {
    const std::string s = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (s == "--data" && (v = next())) a.data = v;
    else if (s == "--fonts" && (v = next())) a.fonts = std::atoi(v);
    else if (s == "--cell" && (v = next())) a.cell = std::atoi(v);
    else if (s == "--text" && (v = next())) a.text = v;
    else if (s == "--mode" && (v = next())) a.mode = v;
    else if (s == "--blur" && (v = next())) a.blur = std::atoi(v);
    else if (s == "--noise" && (v = next())) a.noise = std::atof(v);
    else if (s == "--sigma" && (v = next())) a.sigma = std::atof(v);
    else if (s == "--rotate" && (v = next())) a.rotate = std::atof(v);
    else if (s == "--jobs" && (v = next())) a.jobs = std::max(1, std::atoi(v));
    else if (s == "--true-levels") a.trueLevels = true;
    else if (s == "--split") a.truthSelection = true;
    else if (s == "--proportions" && (v = next())) a.proportions = v;
    else if (s == "--margin" && (v = next())) a.margins.push_back(std::atof(v));
    else if (s == "--weight" && (v = next())) a.weightBinary = a.weightGrey = std::atof(v);
    else if (s == "--fringe" && (v = next())) a.grey.fringe = std::atoi(v);
    else if (s == "--floor" && (v = next())) a.grey.noiseFloor = std::atof(v);
    else if (s == "--ink-cut" && (v = next())) a.grey.inkCoverage = std::atof(v);

    else return Usage();
  }
  if (a.data.empty() || a.cell < 8 || (a.mode != "aa" && a.mode != "render")) return Usage();
  TDatabase db(a.data);
  const Patterns pats = ReadAll(db);
  if (pats.fonts == 0) {
    std::fprintf(stderr, "no fonts in %s\n", a.data.c_str());
    return 1;
  }
  std::vector<int> chosen;
  const int n = std::min(a.fonts, pats.fonts);
  for (int i = 0; i < n; ++i) chosen.push_back(int(double(i) * pats.fonts / n));
  TProportionLookup lookup;
  std::unique_ptr<TProportionReader> reader;
  if (!a.proportions.empty()) {
    const TDatabase side(a.proportions);
    if (!TProportionReader(side).HasFile()) MeasureProportions(db, side, a.jobs);
    reader = std::make_unique<TProportionReader>(side);
    lookup = [&reader](std::int32_t f) { return reader->Read(f); };
  }
  Runner runner(a, pats, db, lookup);
  std::vector<Trial> trials(chosen.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (int j = 0; j < a.jobs; ++j)
    pool.emplace_back([&] {
      FreeTypeRasteriser r;
      for (std::size_t i; (i = next++) < chosen.size();) trials[i] = runner.Run(r, chosen[i]);
    });
  for (auto& t : pool) t.join();
  std::vector<Ranks> binary, grey;
  std::vector<std::vector<Ranks>> refinedBinary(a.margins.size()), refinedGrey(a.margins.size());
  double edgeError = 0;
  int edges = 0;
  for (const Trial& t : trials)
    if (t.set) {
      edgeError += t.edgeError;
      edges += t.edges;
      binary.push_back(t.rankBinary);
      grey.push_back(t.rankGrey);
      for (std::size_t m = 0; m < a.margins.size(); ++m) {
        refinedBinary[m].push_back(t.refinedBinary[m]);
        refinedGrey[m].push_back(t.refinedGrey[m]);
      }
    }
  std::printf("%d fonts of %d, text \"%s\", cell %d, mode %s, blur %d, sigma %g, noise %g, rotate %g\n",
              int(binary.size()), pats.fonts, a.text.c_str(), a.cell, a.mode.c_str(), a.blur, a.sigma, a.noise,
              a.rotate);
  Report("binary", binary);
  for (std::size_t m = 0; m < a.margins.size(); ++m)
    Report(("  ties by proportion within " + std::to_string(a.margins[m]).substr(0, 5)).c_str(), refinedBinary[m]);
  Report("grey", grey);
  for (std::size_t m = 0; m < a.margins.size(); ++m)
    Report(("  ties by proportion within " + std::to_string(a.margins[m]).substr(0, 5)).c_str(), refinedGrey[m]);
  if (edges > 0) std::printf("grey ink box: mean edge error %.3f px\n", edgeError / edges);
  return 0;
}
