/*
 * Runs the command-line tool as a child process, writes fixed test inputs, and checks the files of
 * a database on disk. Snapshots and checks share one whole-file reader, and no state is kept
 * between calls. The synthetic database and the test page hold no random data, so repeated runs
 * use the same inputs. The consistency check gathers messages instead of failing a test itself; an
 * empty list means that every check passed.
 */
#include "robustness/robust_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/core/bmp_file.h"
#include "engine/core/mono_bitmap.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/core/char_index.h"
#include "engine/recognition/features.h"

namespace zor::robust {
namespace {

// A file that cannot be opened gives an empty string, so callers see a missing file and an empty
// one alike.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

Outcome RunCli(const std::vector<std::string>& args, const RunOptions& options) {
  test::ChildOptions child;
  child.configDir = options.configDir;
  child.deadlineSeconds = options.deadlineSeconds;
  child.asNobody = options.asNobody;
  return test::RunChild(ZORBALIN_CLI_PATH, args, child);
}

// Returns in the parent right after the fork; the caller has to reap the child with waitpid.
pid_t StartCli(const std::vector<std::string>& args, const std::string& configDir) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    test::ExecChild(ZORBALIN_CLI_PATH, args, configDir);
  }
  return pid;
}

// A directory that cannot be opened gives an empty map, because the iterator then starts at its
// end. A symlink to a directory is listed as "<dir>" but not entered.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  const std::filesystem::path root(dir);
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string rel = std::filesystem::relative(it->path(), root, ec).string();
    if (it->is_directory(ec)) files[rel] = "<dir>";
    else if (it->is_regular_file(ec)) files[rel] = ReadAll(it->path());
  }
  return files;
}

// dir must end in a slash, since file names are appended to it as plain text.
void WriteSyntheticDatabase(const std::string& dir, int fonts) {
  std::filesystem::create_directories(dir + "DTA");
  std::filesystem::create_directories(dir + "PICT");
  std::filesystem::create_directories(dir + "TEXT");
  std::string catalogue;
  for (int f = 0; f < fonts; ++f) {
    TFontEntry e;
    e.Name = "Font" + std::to_string(f);
    e.Code = "PRI";
    e.PictureNumber = f + 1;
    const FontRecord r = EncodeFontRecord(e);
    catalogue.append(reinterpret_cast<const char*>(r.data()), r.size());
  }
  // The temporary stream closes at the end of this statement, so the catalogue is on disk before
  // the sorted copy is rebuilt below.
  std::ofstream(dir + "FONTLIST.IDX", std::ios::binary) << catalogue;
  for (int ch = 0; ch < kCharCount; ++ch) {
    std::string file;
    for (int f = 0; f < fonts; ++f) {
      TFeatureCounts counts{};
      for (int i = 0; i < 64; ++i) {
        // Black stays within 0 to 39 and the pair always sums to 40. For i = 10, ch = 5, f = 1: 70
        // + 5 + 13 = 88, so Black is 8 and White 32.
        counts[i].Black = static_cast<std::int16_t>((i * 7 + ch + f * 13) % 40);
        counts[i].White = static_cast<std::int16_t>(40 - counts[i].Black);
      }
      const PatternRecord r = EncodeCounts(counts);
      file.append(reinterpret_cast<const char*>(r.data()), r.size());
    }
    std::ofstream(dir + "DTA/c" + std::to_string(ch), std::ios::binary) << file;
  }
  TDatabase(dir).RebuildSortedCatalogue();
}

void WriteTestPage(const std::string& path) {
  MonoBitmap page(56, 40);
  page.fillRect(8, 8, 12, 31, true);
  page.fillRect(17, 8, 21, 31, true);
  page.fillRect(8, 18, 21, 21, true);
  page.fillRect(30, 14, 47, 31, true);
  // Clears the middle of the block filled just before, leaving a ring; in the other order the o
  // would be solid.
  page.fillRect(34, 18, 43, 27, false);
  WriteMonoBmp(path, page);
}

// Both points lie on black: the first in the left stem of the H, the second left of the o's hole,
// which starts at x = 34. Moving the rectangles means moving these too.
std::vector<std::string> TestPageMarks() { return {"--mark", "9,10=H", "--mark", "31,20=o"}; }

std::string TestFontFile() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

std::vector<std::string> CheckDatabaseConsistency(const std::string& dir, bool sortedMayLag) {
  std::vector<std::string> problems;
  TDatabase db(dir);
  const std::string idx = ReadAll(db.CatalogueFileName());
  if (idx.size() % kFontRecordSize != 0)
    problems.push_back("the catalogue holds a partial record (" + std::to_string(idx.size()) + " bytes)");
  // The division drops a partial record at the end, so the checks below go on with whole records
  // only.
  const std::size_t count = idx.size() / kFontRecordSize;
  std::vector<TFontEntry> entries;
  try {
    // If this throws, entries stays empty and the duplicate check finds nothing, while the later
    // checks still run from count.
    entries = db.ReadFontEntries();
  } catch (const std::exception& e) {
    problems.push_back(std::string("a catalogue record is damaged: ") + e.what());
  }
  std::set<std::tuple<std::string, std::string, char>> seen;
  for (const TFontEntry& e : entries)
    if (!seen.insert({e.Name, e.Code, e.Style}).second) problems.push_back("font catalogued twice: " + e.Name);
  for (int ch = 0; ch < kCharCount; ++ch) {
    const PatternFile file = db.OpenPatternFile(ch);
    // Only too few records are a problem; extra ones beyond the catalogue's count pass.
    if (file.recordCount() < count)
      problems.push_back(std::string("character ") + IndexChar(ch) + ": " + std::to_string(file.recordCount()) +
                         " pattern records for " + std::to_string(count) + " fonts");
  }
  // The sorted catalogue: the same records, in SortKey order.
  const std::string all = ReadAll(db.SortedCatalogueFileName());
  // An empty or missing sorted file also counts as lagging when the catalogue has data.
  const bool lagging = sortedMayLag && all.size() < idx.size() && all.size() % kFontRecordSize == 0;
  if (all.size() != idx.size() && !lagging) {
    problems.push_back("the sorted catalogue holds " + std::to_string(all.size()) + " bytes, the catalogue " +
                       std::to_string(idx.size()));
    return problems;
  }
  std::vector<std::string> a, b;
  for (std::size_t r = 0; r < count; ++r) a.push_back(idx.substr(r * kFontRecordSize, kFontRecordSize));
  for (std::size_t r = 0; r < all.size() / kFontRecordSize; ++r)
    b.push_back(all.substr(r * kFontRecordSize, kFontRecordSize));
  // Compares neighbours in file order; equal keys pass. Catching inside the loop lets the
  // remaining pairs be checked after a damaged record.
  for (std::size_t r = 1; r < b.size(); ++r) {
    try {
      const TFontEntry prev = DecodeFontRecord(reinterpret_cast<const std::uint8_t*>(b[r - 1].data()));
      const TFontEntry next = DecodeFontRecord(reinterpret_cast<const std::uint8_t*>(b[r].data()));
      if (CompareSortKeys(SortKey(prev), SortKey(next)) > 0)
        problems.push_back("the sorted catalogue is out of order at record " + std::to_string(r));
    } catch (const std::exception& e) {
      problems.push_back(std::string("a sorted catalogue record is damaged: ") + e.what());
    }
  }
  // std::includes needs both lists sorted, and sorting must wait until the file order has been
  // checked. Repeats count: A, A is not contained in A, B.
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  if (!std::includes(a.begin(), a.end(), b.begin(), b.end()) || (!lagging && a != b))
    problems.push_back("the sorted catalogue holds other records than the catalogue");
  return problems;
}

}  // namespace zor::robust
