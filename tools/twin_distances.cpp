// Prints how alike the fonts of a database are, to choose the twin
// threshold: the distribution of each font's distance to its nearest font
// of the same style, the distances of named pairs, and the groups found.
//
//   twin-distances DATABASE [--threshold T] [--pair "Name A|Name B"]...
//
// The distance is the mean absolute difference of two fonts' 62 x 64 ink
// fractions. Without --pair, clones known to share a design are listed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/generator/twin_finder.h"

using namespace zor;

namespace {

const char* const kKnownPairs[] = {
    "TeX Gyre Termes|Nimbus Roman", "Nimbus Roman|STIX Two Text", "TeX Gyre Termes|FreeSerif",
    "Liberation Serif|Tinos",       "Liberation Sans|Arimo",      "Liberation Mono|Cousine",
    "TeX Gyre Cursor|Nimbus Mono PS", "TeX Gyre Cursor|FreeMono",  "TeX Gyre Heros|Nimbus Sans",
    "TeX Gyre Pagella|P052",        "TeX Gyre Schola|C059",       "TeX Gyre Bonum|URW Bookman",
    "TeX Gyre Adventor|URW Gothic", "TeX Gyre Chorus|Z003",       "LM Roman 10|LM Roman 12",
    "LM Roman 10|LM Roman 17",      "Liberation Serif|Nimbus Roman", "DejaVu Sans|Bitstream Vera Sans",
    "DejaVu Serif|DejaVu Sans",     "Liberation Sans|Nimbus Sans", "Carlito|Lato",
};

std::int32_t FindFont(const TTwinPatterns& p, const std::string& name, char style) {
  for (std::int32_t f = 0; f < p.FontCount(); ++f)
    if (p.Entry(f).Name == name && p.Entry(f).Style == style) return f;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: twin-distances DATABASE [--threshold T] [--pair \"A|B\"]...\n");
    return 2;
  }
  double threshold = kTwinThreshold;
  std::vector<std::string> pairs;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--threshold") threshold = std::atof(argv[i + 1]);
    else if (opt == "--pair") pairs.push_back(argv[i + 1]);
  }
  if (pairs.empty()) pairs.assign(std::begin(kKnownPairs), std::end(kKnownPairs));

  const TTwinPatterns p = TTwinPatterns::Read(TDatabase(argv[1]));
  int complete = 0;
  for (std::int32_t f = 0; f < p.FontCount(); ++f) complete += p.Complete(f);
  std::printf("%d fonts, %d with all 62 characters\n", p.FontCount(), complete);

  // Nearest font of the same style, for every complete font.
  const double cap = 0.2;
  std::vector<double> nearest(std::size_t(p.FontCount()), std::numeric_limits<double>::infinity());
  for (const TwinPair& q : NearPairs(p, cap)) {
    nearest[std::size_t(q.a)] = std::min(nearest[std::size_t(q.a)], q.distance);
    nearest[std::size_t(q.b)] = std::min(nearest[std::size_t(q.b)], q.distance);
  }
  const double edges[] = {0.0025, 0.005, 0.0075, 0.01, 0.0125, 0.015, 0.0175, 0.02, 0.025,
                          0.03,   0.035, 0.04,   0.05, 0.06,   0.08,  0.1,    0.2};
  std::printf("\nnearest font of the same style (fonts whose nearest is under each bound):\n");
  double low = 0;
  for (double e : edges) {
    int count = 0;
    for (std::int32_t f = 0; f < p.FontCount(); ++f)
      if (p.Complete(f) && nearest[std::size_t(f)] >= low && nearest[std::size_t(f)] < e) ++count;
    std::printf("  %.4f .. %.4f  %4d  %s\n", low, e, count, std::string(std::size_t(std::min(count, 60)), '#').c_str());
    low = e;
  }

  // The closest pairs above the threshold: the margin to different designs.
  std::vector<TwinPair> all = NearPairs(p, 0.06);
  std::sort(all.begin(), all.end(), [](const TwinPair& x, const TwinPair& y) { return x.distance < y.distance; });
  std::printf("\npairs from %.4f to 0.06 (closest first, at most 400):\n", threshold);
  int shown = 0;
  for (const TwinPair& q : all) {
    if (q.distance <= threshold || shown >= 400) continue;
    ++shown;
    std::printf("  %.4f  %s  ~  %s\n", q.distance, EntryTitle(p.Entry(q.a)).c_str(), EntryTitle(p.Entry(q.b)).c_str());
  }

  std::printf("\nnamed pairs (all four styles where present):\n");
  for (const std::string& pair : pairs) {
    const std::size_t bar = pair.find('|');
    if (bar == std::string::npos) continue;
    for (char style : {' ', '1', '2', '3'}) {
      const std::int32_t a = FindFont(p, pair.substr(0, bar), style), b = FindFont(p, pair.substr(bar + 1), style);
      if (a < 0 || b < 0) continue;
      if (!p.Complete(a) || !p.Complete(b)) continue;
      std::printf("  %.4f  %s  ~  %s\n", p.Distance(a, b), EntryTitle(p.Entry(a)).c_str(), EntryTitle(p.Entry(b)).c_str());
    }
  }

  std::printf("\ngroups at threshold %.4f:\n", threshold);
  for (const TwinGroup& g : FindTwinGroups(p, threshold)) {
    std::printf("  %s:", g.kind == TwinKind::SameDesign ? "twins" : "sizes");
    for (std::size_t i = 0; i < g.fonts.size(); ++i)
      std::printf("%s %s", i ? " |" : "", EntryTitle(p.Entry(g.fonts[i])).c_str());
    std::printf("\n");
  }
  return 0;
}
