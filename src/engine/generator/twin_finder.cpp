/*
 * Compares fonts by their stored patterns and groups those that look nearly alike, or that are
 * near sizes of one family. Each font becomes a row of bytes, 64 cells for each of 62 characters,
 * scaled to 0..255. The distance of two fonts is the mean difference of these bytes as a fraction
 * of 255. UpdateTwinGroups drives the whole path: it reads the rows, has near pairs joined into
 * groups, and writes the formatted result. A font with a missing or unusable record is marked
 * incomplete and takes no part in the grouping.
 */
#include "engine/generator/twin_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <utility>

#include "engine/core/atomic_file.h"
#include "engine/core/errors.h"
#include "engine/database/pattern_file.h"
#include "engine/generator/database_creation.h"
#include "engine/generator/optical_sizes.h"
#include "engine/core/char_index.h"

namespace zor {

namespace {

constexpr int kCharCells = 64;

std::uint32_t SumOfDifferences(const std::uint8_t* a, const std::uint8_t* b, int n) {
  std::uint32_t sum = 0;
  for (int i = 0; i < n; ++i) sum += static_cast<std::uint32_t>(std::abs(int(a[i]) - int(b[i])));
  return sum;
}

double ToDistance(std::uint64_t sad) { return double(sad) / (255.0 * TTwinPatterns::kCells); }

// The greatest sum of differences a distance of limit allows.
std::uint64_t SadLimit(double limit) {
  // The small addend keeps a product that should be whole, but came out a hair below, from being
  // floored to the next lower integer.
  return static_cast<std::uint64_t>(std::floor(limit * 255.0 * TTwinPatterns::kCells + 1e-9));
}

class UnionFind {
 public:
  explicit UnionFind(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), std::int32_t(0)); }
  // Halves the path while climbing: each visited font is pointed at its grandparent, which keeps
  // later searches short.
  std::int32_t Find(std::int32_t x) {
    while (parent_[std::size_t(x)] != x) x = parent_[std::size_t(x)] = parent_[std::size_t(parent_[std::size_t(x)])];
    return x;
  }
  void Join(std::int32_t a, std::int32_t b) {
    a = Find(a), b = Find(b);
    // The smaller root wins, so a set's root is its lowest font number.
    if (a != b) parent_[std::size_t(std::max(a, b))] = std::min(a, b);
  }

 private:
  std::vector<std::int32_t> parent_;
};

// The sets of fonts UnionFind joined, each ascending, at least two.
std::vector<std::vector<std::int32_t>> Components(UnionFind& sets, std::int32_t n) {
  // Ordered by root, and thus by each set's lowest font; fonts are visited in rising order, so
  // each list comes out ascending.
  std::map<std::int32_t, std::vector<std::int32_t>> byRoot;
  for (std::int32_t f = 0; f < n; ++f) byRoot[sets.Find(f)].push_back(f);
  std::vector<std::vector<std::int32_t>> out;
  for (auto& [root, fonts] : byRoot)
    if (fonts.size() >= 2) out.push_back(std::move(fonts));
  return out;
}

// One record's cells in 1/255, rounded, with their sum; false when a cell is
// no fraction (no counts: a character the font lacks, or damage). Written
// without branches in the loops so that they vectorise.
bool CountsCells(const std::uint8_t* record, std::uint8_t* out, std::uint32_t& total) {
  // Black and white counts by turns, little-endian as stored.
  std::int16_t counts[2 * kCharCells];
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(counts, record, sizeof counts);
  } else {
    for (int i = 0; i < 2 * kCharCells; ++i)
      counts[i] = static_cast<std::int16_t>(record[2 * i] | (record[2 * i + 1] << 8));
  }
  float black[kCharCells], sum[kCharCells];
  int invalid = 0;
  for (int i = 0; i < kCharCells; ++i) {
    const int b = counts[2 * i], w = counts[2 * i + 1];
    // The sign bit of b | w is set when either count is negative, so one test covers both. A sum
    // of 0 would leave nothing to divide by.
    invalid |= (b | w) < 0 || b + w == 0;
    black[i] = float(b);
    sum[i] = float(b + w);
  }
  if (invalid) return false;
  std::uint32_t s = 0;
  for (int i = 0; i < kCharCells; ++i) {
    // Black's share of the cell, rounded by adding a half: 30 black and 10 white give 191.25,
    // stored as 191.
    out[i] = static_cast<std::uint8_t>(black[i] * 255.0f / sum[i] + 0.5f);
    s += out[i];
  }
  // Added only once the whole record has proved valid, so a rejected record leaves the caller's
  // total as it was.
  total += s;
  return true;
}

bool ValuesCells(const TFeatureVector& v, std::uint8_t* out, std::uint32_t& total) {
  // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
  for (float x : v)
    if (!(x >= 0.0f && x <= 1.0f)) return false;
  for (int i = 0; i < kCharCells; ++i) {
    out[i] = static_cast<std::uint8_t>(std::lround(v[std::size_t(i)] * 255.0f));
    total += out[i];
  }
  return true;
}

}  // namespace

TTwinPatterns TTwinPatterns::Read(const TDatabase& db) {
  TTwinPatterns p;
  p.entries_ = db.ReadFontEntries();
  const std::size_t n = p.entries_.size();
  p.cells_.assign(n * kCells, 0);
  // Fonts start as complete, and the first bad or missing character clears the mark for good.
  // Their cells and ink sums are then only partly filled, so callers must ask Complete before
  // using them.
  p.complete_.assign(n, 1);
  p.inkSum_.assign(n, 0);
  // Read in pieces into one buffer: no mapping of large files, and each
  // piece decoded while it is in the cache.
  constexpr std::size_t kPiece = 1024;
  std::vector<std::uint8_t> piece(kPiece * kPatternRecordSize);
  for (int ch = 0; ch < kCharCount; ++ch) {
    // The file every reader of patterns takes: the values form when it exists.
    const PatternFileChoice choice = db.PatternFileToRead(ch);
    const bool counts = choice.form == PatternForm::Counts;
    const PatternFileReader file(choice.path, choice.form);
    for (std::size_t first = 0; first < n; first += kPiece) {
      const std::size_t want = std::min(kPiece, n - first);
      const std::size_t got = file.readAt(piece.data(), first, want);
      for (std::size_t k = 0; k < want; ++k) {
        const std::size_t f = first + k;
        if (!p.complete_[f]) continue;
        // A file may hold fewer records than the catalogue has fonts. With 1500 fonts and 1200
        // records, the second piece wants 476 and gets 176, so fonts 1200 to 1499 become
        // incomplete.
        if (k >= got) {
          p.complete_[f] = 0;
          continue;
        }
        const std::uint8_t* record = piece.data() + k * kPatternRecordSize;
        // The files are per character but the cells are laid out per font: character 3 of font 2
        // starts at 2 * kCells + 192.
        std::uint8_t* out = p.cells_.data() + f * kCells + std::size_t(ch) * kCharCells;
        const bool ok = counts ? CountsCells(record, out, p.inkSum_[f])
                               : ValuesCells(DecodePatternRecord(record, PatternForm::Values), out, p.inkSum_[f]);
        if (!ok) p.complete_[f] = 0;
      }
    }
  }
  return p;
}

// Does not look at the complete marks; both fonts must be complete for the result to mean
// anything.
double TTwinPatterns::Distance(std::int32_t a, std::int32_t b) const {
  std::uint64_t sad = 0;
  for (int ch = 0; ch < kCharCount; ++ch) sad += SumOfDifferences(cells(a, ch), cells(b, ch), kCharCells);
  return ToDistance(sad);
}

// The full distance when it is within the limit. Beyond it the sum stops early, so the value only
// tells that the limit was passed and must not be used as a measure.
double TTwinPatterns::DistanceWithin(std::int32_t a, std::int32_t b, double limit) const {
  const std::uint64_t most = SadLimit(limit);
  std::uint64_t sad = 0;
  // Character by character: most pairs of different designs are past the
  // limit after a few.
  for (int ch = 0; ch < kCharCount; ++ch) {
    sad += SumOfDifferences(cells(a, ch), cells(b, ch), kCharCells);
    if (sad > most) return ToDistance(sad);
  }
  return ToDistance(sad);
}

// Gives the same layout and rounding as TTwinPatterns::Read does for counts records, so a font not
// yet stored can be compared with stored ones. One unusable record makes the whole result empty.
std::vector<std::uint8_t> TwinCells(const std::array<PatternRecord, kCharCount>& records) {
  std::vector<std::uint8_t> cells(TTwinPatterns::kCells);
  std::uint32_t total = 0;
  for (int ch = 0; ch < kCharCount; ++ch)
    if (!CountsCells(records[std::size_t(ch)].data(), cells.data() + std::size_t(ch) * kCharCells, total))
      return {};
  return cells;
}

std::vector<std::uint8_t> ReadTwinCells(const TDatabase& db, std::int32_t font) {
  // A negative number would turn into a huge record position in the cast below.
  if (font < 0) return {};
  std::vector<std::uint8_t> cells(TTwinPatterns::kCells);
  std::uint32_t total = 0;
  PatternRecord record{};
  for (int ch = 0; ch < kCharCount; ++ch) {
    const PatternFileChoice choice = db.PatternFileToRead(ch);
    const bool counts = choice.form == PatternForm::Counts;
    const PatternFileReader file(choice.path, choice.form);
    if (file.readAt(record.data(), std::size_t(font), 1) != 1) return {};
    std::uint8_t* out = cells.data() + std::size_t(ch) * kCharCells;
    const bool ok = counts ? CountsCells(record.data(), out, total)
                           : ValuesCells(DecodePatternRecord(record.data(), PatternForm::Values), out, total);
    if (!ok) return {};
  }
  return cells;
}

double TwinCellsDistance(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  // An empty vector stands for a font that could not be read; it gets the greatest possible
  // distance, so it does not pass for a near one.
  if (a.size() != std::size_t(TTwinPatterns::kCells) || b.size() != a.size()) return 1.0;
  return ToDistance(SumOfDifferences(a.data(), b.data(), TTwinPatterns::kCells));
}

std::vector<TwinPair> NearPairs(const TTwinPatterns& patterns, double limit) {
  const std::uint64_t most = SadLimit(limit);
  // Only fonts of the same style character are compared, and incomplete ones are left out here.
  std::map<char, std::vector<std::int32_t>> byStyle;
  for (std::int32_t f = 0; f < patterns.FontCount(); ++f)
    if (patterns.Complete(f)) byStyle[patterns.Entry(f).Style].push_back(f);
  std::vector<TwinPair> pairs;
  for (auto& [style, fonts] : byStyle) {
    // In order of ink: a pair whose sums differ by more than the limit
    // allows cannot be near, nor can any pair further apart in that order.
    std::stable_sort(fonts.begin(), fonts.end(),
                     [&](std::int32_t a, std::int32_t b) { return patterns.InkSum(a) < patterns.InkSum(b); });
    for (std::size_t i = 0; i < fonts.size(); ++i)
      for (std::size_t j = i + 1; j < fonts.size(); ++j) {
        // The sum of cell differences is at least the difference of the ink sums. With sums 1000,
        // 1040 and 1200 and 50 allowed, the first font is compared with the second only. The
        // ascending order also keeps this subtraction from going below zero.
        if (patterns.InkSum(fonts[j]) - patterns.InkSum(fonts[i]) > most) break;
        const double d = patterns.DistanceWithin(fonts[i], fonts[j], limit);
        // Drops the pairs whose comparison stopped early, so each distance kept is a full one.
        if (d <= limit) pairs.push_back({std::min(fonts[i], fonts[j]), std::max(fonts[i], fonts[j]), d});
      }
  }
  // Pairs were found style by style in ink order; sorting by font number gives callers an order
  // that does not depend on either.
  std::sort(pairs.begin(), pairs.end(),
            [](const TwinPair& x, const TwinPair& y) { return std::tie(x.a, x.b) < std::tie(y.a, y.b); });
  return pairs;
}

// Makes two independent passes, one for near designs and one for sizes of a family, so a font may
// appear in a group of each kind.
std::vector<TwinGroup> FindTwinGroups(const TTwinPatterns& patterns, double threshold) {
  const std::int32_t n = patterns.FontCount();
  // Each font's optical-size family (stem and style) and size, if any.
  std::vector<OpticalSize> size(static_cast<std::size_t>(n));
  std::map<std::pair<std::string, char>, std::vector<std::int32_t>> families;
  for (std::int32_t f = 0; f < n; ++f) {
    size[std::size_t(f)] = SplitOpticalSize(patterns.Entry(f).Name);
    // Incomplete fonts stay out of the families, since the size pass below measures distances
    // without asking again.
    if (!size[std::size_t(f)].stem.empty() && patterns.Complete(f))
      families[{size[std::size_t(f)].stem, patterns.Entry(f).Style}].push_back(f);
  }
  const auto sizesOfOneFamily = [&](std::int32_t a, std::int32_t b) {
    const OpticalSize& x = size[std::size_t(a)];
    const OpticalSize& y = size[std::size_t(b)];
    return !x.stem.empty() && x.stem == y.stem && x.size != y.size;
  };

  std::vector<TwinGroup> groups;
  UnionFind design{std::size_t(n)};
  // Joining is transitive: when A is near B and B near C, all three share a group even if A and C
  // are further apart than the threshold. Two sizes of one family are not joined directly here.
  for (const TwinPair& p : NearPairs(patterns, threshold))
    if (!sizesOfOneFamily(p.a, p.b)) design.Join(p.a, p.b);
  for (auto& fonts : Components(design, n)) groups.push_back({TwinKind::SameDesign, std::move(fonts)});

  UnionFind sizes{std::size_t(n)};
  // Each pair within a family is measured, against the optical-size threshold instead of the
  // caller's.
  for (const auto& [key, fonts] : families)
    for (std::size_t i = 0; i < fonts.size(); ++i)
      for (std::size_t j = i + 1; j < fonts.size(); ++j)
        if (sizesOfOneFamily(fonts[i], fonts[j]) &&
            patterns.DistanceWithin(fonts[i], fonts[j], kOpticalSizeThreshold) <= kOpticalSizeThreshold)
          sizes.Join(fonts[i], fonts[j]);
  for (auto& fonts : Components(sizes, n)) groups.push_back({TwinKind::OpticalSizes, std::move(fonts)});

  // Groups are never empty and list their fonts in ascending order, so front() is the lowest
  // number. Being stable, the sort keeps a design group ahead of a size group that starts with the
  // same font.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const TwinGroup& x, const TwinGroup& y) { return x.fonts.front() < y.fonts.front(); });
  return groups;
}

void UpdateTwinGroups(const TDatabase& db, const TDatabaseWriteLock& held) {
  // Checked before reading, so the patterns and the file written from them belong to one held
  // lock.
  RequireWriteLock(db, held);
  const TTwinPatterns patterns = TTwinPatterns::Read(db);
  std::vector<std::string> names;
  // Indexed by font number, the same numbers the groups hold, so incomplete fonts need their title
  // here too.
  for (std::int32_t f = 0; f < patterns.FontCount(); ++f) names.push_back(EntryTitle(patterns.Entry(f)));
  const std::string text =
      FormatTwinGroups(FindTwinGroups(patterns), names, patterns.FontCount(), kTwinThreshold);
  const std::string path = ResolvePath(db.DataDirectory(), kTwinsFileName);
  // A build that found nothing new leaves the file (and its date) alone.
  if (std::ifstream old{path, std::ios::binary}) {
    const std::string held{std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()};
    if (!old.bad() && held == text) return;
  }
  if (!WriteFileAtomically(path, text))
    throw ZorError("Cannot write the twin groups " + path);
}

}  // namespace zor
