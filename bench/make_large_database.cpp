// Writes a large font database for development and benchmarks from a real
// one: the source's fonts repeated under distinct names until N fonts are
// catalogued. Copy 0 of each font keeps its patterns exactly, so a page set
// in a real font is still found as that font; the other copies get their
// black counts moved by a few sample points per cell (the cell's total kept)
// so that rows tie no more than near-twins do. The catalogue, the sorted
// catalogue and the pattern files are written whole, one write per file; the
// picture and text folders are copied so pictures of the copies show the
// source's picture.
//
// Usage: make_large_database SOURCE_DIR OUT_DIR [FONTS=10000] [SEED=1]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/char_index.h"
#include "engine/database/database.h"
#include "engine/database/database_layout.h"
#include "engine/database/font_entry.h"
#include "engine/database/pattern_record.h"

namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteWhole(const fs::path& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// The name of copy `copy` of a source font: the source name for copy 0, else
// the name with " V<copy>" after it, the name cut so the mark always fits in
// the 49 bytes a record holds (two copies never share a name).
std::string CopyName(const std::string& name, int copy) {
  if (copy == 0) return name;
  const std::string mark = " V" + std::to_string(copy);
  std::string base = name.substr(0, zor::kFontNameSize - mark.size());
  while (!base.empty() && base.back() == ' ') base.pop_back();
  return base + mark;
}

// Moves each counted cell's black count by up to `spread` points (the total
// kept); a gap record (no counts) stays one.
zor::PatternRecord Perturb(const std::uint8_t* record, std::mt19937& rng, int spread) {
  zor::TFeatureCounts c = zor::DecodeCounts(record);
  std::uniform_int_distribution<int> d(-spread, spread);
  for (auto& cell : c) {
    const int total = cell.Black + cell.White;
    if (total <= 0) continue;
    const int black = std::clamp(cell.Black + d(rng), 0, total);
    cell = {static_cast<std::int16_t>(black), static_cast<std::int16_t>(total - black)};
  }
  return zor::EncodeCounts(c);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SOURCE_DIR OUT_DIR [FONTS=10000] [SEED=1]\n", argv[0]);
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  zor::TDatabase source(argv[1]);
  const int fonts = argc > 3 ? std::atoi(argv[3]) : 10000;
  const unsigned seed = argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : 1u;
  const std::vector<zor::TFontEntry> entries = source.ReadFontEntries();
  if (entries.empty() || fonts <= 0) {
    std::fprintf(stderr, "no fonts in %s\n", argv[1]);
    return 1;
  }
  if (!zor::FirstValuesFormPatternFile(source).empty()) {
    std::fprintf(stderr, "%s holds values-form patterns; only the counts form is copied\n", argv[1]);
    return 1;
  }
  const fs::path out = argv[2];
  if (fs::exists(out / "FONTLIST.IDX")) {
    std::fprintf(stderr, "%s already holds a database\n", out.c_str());
    return 1;
  }
  fs::create_directories(out / zor::kPatternFolderName);
  for (const char* folder : {zor::kPictureFolderName, zor::kTextFolderName})
    if (fs::is_directory(fs::path(argv[1]) / folder))
      fs::copy(fs::path(argv[1]) / folder, out / folder, fs::copy_options::recursive);

  const std::size_t sourceCount = entries.size();
  std::string catalogue;
  catalogue.reserve(static_cast<std::size_t>(fonts) * zor::kFontRecordSize);
  for (int n = 0; n < fonts; ++n) {
    zor::TFontEntry e = entries[static_cast<std::size_t>(n) % sourceCount];
    e.Name = CopyName(e.Name, n / static_cast<int>(sourceCount));
    const zor::FontRecord r = zor::EncodeFontRecord(e);
    catalogue.append(reinterpret_cast<const char*>(r.data()), r.size());
  }
  WriteWhole(out / zor::kCatalogueName, catalogue);

  const zor::PatternRecord gap = zor::GapPatternRecord(zor::PatternForm::Counts);
  for (int ch = 0; ch < zor::kCharCount; ++ch) {
    const zor::PatternFileChoice from = source.PatternFileToRead(ch);
    const std::string bytes = ReadWhole(from.path);
    const std::size_t have = bytes.size() / zor::kPatternRecordSize;
    std::mt19937 rng(seed * 7919u + static_cast<unsigned>(ch));
    std::string file;
    file.reserve(static_cast<std::size_t>(fonts) * zor::kPatternRecordSize);
    for (int n = 0; n < fonts; ++n) {
      const std::size_t s = static_cast<std::size_t>(n) % sourceCount;
      const auto* rec = reinterpret_cast<const std::uint8_t*>(bytes.data()) + s * zor::kPatternRecordSize;
      if (s >= have) {
        file.append(reinterpret_cast<const char*>(gap.data()), gap.size());
      } else if (n < static_cast<int>(sourceCount)) {
        file.append(bytes, s * zor::kPatternRecordSize, zor::kPatternRecordSize);
      } else {
        const zor::PatternRecord r = Perturb(rec, rng, 48);
        file.append(reinterpret_cast<const char*>(r.data()), r.size());
      }
    }
    WriteWhole(zor::TDatabase(out.string()).PatternFileName(zor::IndexChar(ch), zor::PatternForm::Counts), file);
  }

  zor::TDatabase target(out.string());
  if (const zor::FileResult sorted = target.RebuildSortedCatalogue(); !sorted) {
    std::fprintf(stderr, "cannot write the sorted catalogue: %s\n", sorted.error().c_str());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%d fonts (%zu sources) written to %s in %.2f s\n", fonts, sourceCount, out.c_str(), seconds);
  return 0;
}
