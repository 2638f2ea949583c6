#include "engine/generator/build_database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/bmp_file.h"
#include "engine/core/errors.h"
#include "engine/generator/pattern_generator.h"
#include "engine/generator/sample_picture.h"
#include "engine/core/char_index.h"
#include "fake_rasteriser.h"
#include "support/sandbox.h"

namespace zor {
namespace {

using test::AddPlainFont;
using test::FakeRasteriser;

// The installed fonts every rasteriser of a build sees.
std::unique_ptr<IGlyphRasteriser> MakeInstalled() {
  auto r = std::make_unique<FakeRasteriser>();
  int variant = 0;
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"})
    for (char style : {' ', '1', '2', '3'}) AddPlainFont(*r, name, style, variant++ % 11);
  AddPlainFont(*r, "Gappy", ' ').glyphs.erase('q');
  r->delays = {{"Alpha", 15}, {"Gamma", 5}};
  return r;
}

TFontEntry Entry(const std::string& name, const std::string& code, char style = ' ') {
  return TFontEntry{name, code, 99, style};
}

std::vector<FontJob> MixedJobs() {
  std::vector<FontJob> jobs;
  const char* codes[] = {"PRI", "ADO", "PRI"};
  int k = 0;
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"})
    for (char style : {' ', '2', '3'}) jobs.push_back({Entry(name, codes[k++ % 3], style)});
  jobs.insert(jobs.begin() + 4, FontJob{Entry("Gappy", "PRI")});    // lacks "q"
  jobs.insert(jobs.begin() + 7, FontJob{Entry("Missing", "PRI")});  // not installed
  jobs.push_back(jobs[2]);                                          // a duplicate
  return jobs;
}

// Every file below dir, by relative path.
std::map<std::string, std::string> Tree(const test::Sandbox& box, bool withPictures = true) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(box.path())) {
    if (!e.is_regular_file()) continue;
    const std::string rel = std::filesystem::relative(e.path(), box.path()).string();
    if (!withPictures && rel.rfind("PICT/", 0) == 0) continue;
    files[rel] = box.readFile(rel);
  }
  return files;
}

class Recorder : public IBuildProgress {
 public:
  void Progress(int done, int total, const std::string& current) override {
    calls.push_back({done, total});
    names.push_back(current);
  }
  void Rejected(const TFontEntry& entry, const std::string& reason) override {
    rejected.push_back(EntryTitle(entry) + ": " + reason);
  }
  bool AbortRequested() override { return abortAt >= 0 && !calls.empty() && calls.back().first >= abortAt; }
  std::vector<std::pair<int, int>> calls;
  std::vector<std::string> names, rejected;
  int abortAt = -1;
};

TEST(BuildDatabaseTest, FilesDoNotDependOnTheThreadCount) {
  test::Sandbox one;
  TDatabase db1(one.str() + "db");
  const BuildResult r1 = BuildDatabase(db1, MixedJobs(), MakeInstalled, 1);
  ASSERT_EQ(r1.added.size(), 18u);
  const test::Sandbox& ref = one;
  const auto expected = Tree(ref);
  for (int jobs : {2, 3, 8, 0}) {
    test::Sandbox other;
    TDatabase db(other.str() + "db");
    const BuildResult r = BuildDatabase(db, MixedJobs(), MakeInstalled, jobs);
    EXPECT_EQ(r.added, r1.added) << jobs;
    EXPECT_EQ(r.numbers, r1.numbers) << jobs;
    EXPECT_TRUE(Tree(other) == expected) << "thread count " << jobs;
  }
}

TEST(BuildDatabaseTest, WritesWhatGeneratingFontByFontWrites) {
  test::Sandbox built, generated;
  TDatabase db(built.str());
  Recorder progress;
  const BuildResult result = BuildDatabase(db, MixedJobs(), MakeInstalled, 4, &progress);

  EXPECT_EQ(result.duplicates, 1);
  EXPECT_EQ(result.alreadyCatalogued, 0);
  ASSERT_EQ(result.rejected.size(), 2u);
  EXPECT_EQ(result.rejected[0].entry.Name, "Gappy");
  EXPECT_NE(result.rejected[0].reason.find("q"), std::string::npos);
  EXPECT_EQ(result.rejected[1].entry.Name, "Missing");
  EXPECT_EQ(progress.rejected.size(), 2u);
  ASSERT_EQ(progress.calls.size(), 21u);  // 0, then 20 fonts handled
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(progress.calls[std::size_t(i)], std::make_pair(i, 20));
  EXPECT_EQ(progress.names[1], "Alpha");
  EXPECT_EQ(progress.names[3], "Alpha <bol,ita>");

  // The same fonts generated one by one, in the same order, into a database
  // made beforehand give the same catalogue, patterns and log.
  TDatabaseHandles h;
  h.SetDatabaseDirectory(0, generated.str());
  ASSERT_TRUE(h.CreateDatabase(0));
  TDatabase seq(generated.str());
  auto r = MakeInstalled();
  for (std::size_t i = 0; i < result.added.size(); ++i)
    EXPECT_EQ(GenerateFont(seq, result.added[i], *r, nullptr), result.numbers[i]);
  EXPECT_TRUE(Tree(built, false) == Tree(generated, false));

  // Each font has its sample picture under its picture name.
  for (const TFontEntry& e : result.added) {
    const std::string path = db.PictureFileName(e);
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(ReadMonoBmp(path), RenderFontSample(*r, e.Name, e.Style)) << path;
  }
}

TEST(BuildDatabaseTest, PictureNumbersFollowTheFoundrysHighest) {
  test::Sandbox box;
  TDatabaseHandles h;
  h.SetDatabaseDirectory(0, box.str());
  ASSERT_TRUE(h.CreateDatabase(0));
  TDatabase db(box.str());
  // Already catalogued: two foundries, numbers out of order.
  for (const TFontEntry& e : {TFontEntry{"Old", "ADO", 5, ' '}, TFontEntry{"Old", "ADO", 12, '1'},
                              TFontEntry{"Old", "LIN", 3, ' '}, TFontEntry{"Alpha", "PRI", 7, '2'}})
    db.FindFontEntry(e, true);

  std::vector<FontJob> jobs = {{Entry("Alpha", "ADO")},      {Entry("Alpha", "PRI", '2')},  // catalogued
                               {Entry("Beta", "LIN", '1')},  {Entry("Alpha", "PRI")},
                               {Entry("Gamma", "ADO", '3')}, {Entry("Beta", "NEW")},
                               {Entry("Beta  ", "ADO")},     {Entry("Beta", "ADO")}};  // duplicate
  const BuildResult result = BuildDatabase(db, jobs, MakeInstalled, 3);
  EXPECT_EQ(result.alreadyCatalogued, 1);
  EXPECT_EQ(result.duplicates, 1);
  std::vector<std::pair<std::string, std::int32_t>> numbers;
  for (const TFontEntry& e : result.added) numbers.push_back({EntryTitle(e) + "/" + e.Code, e.PictureNumber});
  const std::vector<std::pair<std::string, std::int32_t>> expected = {
      {"Alpha/ADO", 13}, {"Beta <bol>/LIN", 4}, {"Alpha/PRI", 8},
      {"Gamma <bol,ita>/ADO", 14}, {"Beta/NEW", 1}, {"Beta/ADO", 15}};
  EXPECT_EQ(numbers, expected);
  EXPECT_EQ(result.numbers, (std::vector<std::int32_t>{4, 5, 6, 7, 8, 9}));
  ASSERT_EQ(db.FontCount(), 10);
  for (std::size_t i = 0; i < result.added.size(); ++i)
    EXPECT_EQ(db.ReadFontEntry(result.numbers[i]).PictureNumber, result.added[i].PictureNumber);
  EXPECT_TRUE(std::filesystem::exists(box / "PICT/NEW/NEW00001.BMP"));
  EXPECT_TRUE(std::filesystem::exists(box / "PICT/ADO/ADOC0014.BMP"));

  // A second build of the same jobs adds nothing.
  const BuildResult again = BuildDatabase(db, jobs, MakeInstalled, 2);
  EXPECT_TRUE(again.added.empty());
  EXPECT_EQ(again.alreadyCatalogued, 7);
  EXPECT_EQ(db.FontCount(), 10);
}

// A name cut to its record field may end in a blank, which the record
// does not keep: the job is the same font as one named without it.
TEST(BuildDatabaseTest, ANameCutAtABlankIsTheFontOfTheNameWithoutIt) {
  const std::string stem(kFontNameSize - 1, 'A');
  auto installed = [&] {
    auto r = std::make_unique<FakeRasteriser>();
    AddPlainFont(*r, stem, ' ');
    AddPlainFont(*r, stem + " Display", ' ');
    return std::unique_ptr<IGlyphRasteriser>(std::move(r));
  };
  test::Sandbox fresh;
  TDatabase db(fresh.str());
  const BuildResult result =
      BuildDatabase(db, {FontJob{Entry(stem + " Display", "PRI")}, FontJob{Entry(stem, "PRI")}}, installed, 1);
  ASSERT_EQ(result.added.size(), 1u);
  EXPECT_EQ(result.added[0].Name, stem);
  EXPECT_EQ(result.duplicates, 1);
  EXPECT_EQ(db.FontCount(), 1);

  test::Sandbox box;
  TDatabase old(box.str());
  old.FindFontEntry(TFontEntry{stem, "PRI", 1, ' '}, true);
  const BuildResult again = BuildDatabase(old, {FontJob{Entry(stem + " Display", "PRI")}}, installed, 1);
  EXPECT_EQ(again.alreadyCatalogued, 1);
  EXPECT_TRUE(again.added.empty());
  EXPECT_EQ(old.FontCount(), 1);
}

// A build resumed after it finished finds nothing new: no file of the
// database is written again, so a backup or a file watcher sees no change.
// A twin-group file out of step with the catalogue is still mended.
TEST(BuildDatabaseTest, ASecondRunWithNothingNewRewritesNothing) {
  test::Sandbox box;
  TDatabase db(box.str());
  const BuildResult first = BuildDatabase(db, MixedJobs(), MakeInstalled, 2);
  ASSERT_FALSE(first.added.empty());
  const std::map<std::string, std::string> files = Tree(box);
  ASSERT_TRUE(files.count("TWINS.TXT"));
  // Every file dated back an hour: a rewrite, even within the same clock
  // tick, gives it a new time.
  const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& [rel, bytes] : files) std::filesystem::last_write_time(box / rel, past);

  for (const int threads : {1, 3}) {
    const BuildResult again = BuildDatabase(db, MixedJobs(), MakeInstalled, threads);
    EXPECT_TRUE(again.added.empty());
    EXPECT_EQ(again.alreadyCatalogued, static_cast<int>(first.added.size()));
    EXPECT_EQ(Tree(box), files);
    for (const auto& [rel, bytes] : files)
      EXPECT_EQ(std::filesystem::last_write_time(box / rel), past) << rel << " with " << threads << " threads";
  }

  box.writeFile("TWINS.TXT", "# left by a build that was stopped\n");
  BuildDatabase(db, MixedJobs(), MakeInstalled, 2);
  EXPECT_EQ(box.readFile("TWINS.TXT"), files.at("TWINS.TXT"));
}

TEST(BuildDatabaseTest, CreatesTheDatabaseAndStopsWhenAsked) {
  test::Sandbox box;
  TDatabase db(box.str() + "new/base");
  Recorder progress;
  progress.abortAt = 3;
  const BuildResult result = BuildDatabase(db, MixedJobs(), MakeInstalled, 4, &progress);
  EXPECT_TRUE(result.aborted);
  // Asked after the third font: the first three are written, no more.
  EXPECT_EQ(result.added.size(), 3u);
  EXPECT_EQ(db.FontCount(), 3);
  for (const char* sub : {"DTA", "PICT", "TEXT"}) EXPECT_TRUE(std::filesystem::is_directory(box / "new/base" / sub));
  EXPECT_TRUE(std::filesystem::exists(box / "new/base/FONTLIST.ALL"));
  EXPECT_THROW(BuildDatabase(db, MixedJobs(), [] { return std::unique_ptr<IGlyphRasteriser>(); }, 2),
               ZorError);
}

TEST(BuildDatabaseTest, PictureThatCannotBeSavedFailsTheBuild) {
  for (int jobs : {1, 4}) {
    test::Sandbox box;
    TDatabase db(box.str());
    box.writeFile("PICT/PRI", "a file where the foundry folder belongs");
    EXPECT_THROW(BuildDatabase(db, MixedJobs(), MakeInstalled, jobs), ZorError) << jobs;
    EXPECT_EQ(db.FontCount(), 0) << jobs;
  }
}

// A pattern file that cannot be written (a folder of its name) fails the
// build with its name, and no font is catalogued without its patterns.
TEST(BuildDatabaseTest, PatternFileThatCannotBeWrittenFailsTheBuild) {
  for (int jobs : {1, 4}) {
    test::Sandbox box;
    TDatabase db(box.str());
    box.writeFile("FONTLIST.IDX", "");
    std::filesystem::create_directories(box / "DTA/c5");
    try {
      BuildDatabase(db, MixedJobs(), MakeInstalled, jobs);
      ADD_FAILURE() << "the build should fail, jobs " << jobs;
    } catch (const ZorError& e) {
      EXPECT_NE(std::string(e.what()).find("\"F\""), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("c5"), std::string::npos) << e.what();
    }
    EXPECT_EQ(db.FontCount(), 0) << jobs;
  }
}

// The second job is the first of foundry ADO: with its picture refused, the
// first font, written completely, is catalogued and nothing after it.
TEST(BuildDatabaseTest, FontsBeforeAFailureStayCatalogued) {
  for (int jobs : {1, 4}) {
    test::Sandbox box;
    TDatabase db(box.str());
    box.writeFile("PICT/ADO", "a file where the foundry folder belongs");
    EXPECT_THROW(BuildDatabase(db, MixedJobs(), MakeInstalled, jobs), ZorError) << jobs;
    ASSERT_EQ(db.FontCount(), 1) << jobs;
    EXPECT_EQ(db.ReadFontEntry(0).Name, "Alpha");
    EXPECT_EQ(db.SortedRecordCount(), 1) << jobs;
  }
}

// A rasteriser that fails beyond what rendering turns into a rejection
// (not a std::exception) when it is asked for "Gamma".
struct RasteriserFault {};
class FaultyRasteriser : public FakeRasteriser {
 public:
  bool SelectFont(const std::string& name, char style, FontSize size) override {
    if (name == "Gamma") throw RasteriserFault{};
    return FakeRasteriser::SelectFont(name, style, size);
  }
};

std::unique_ptr<IGlyphRasteriser> MakeFaulty() {
  auto r = std::make_unique<FaultyRasteriser>();
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"})
    for (char style : {' ', '2', '3'}) AddPlainFont(*r, name, style);
  return r;
}

// The build ends at that font with its failure, whichever thread rendered
// it, and every font before it is catalogued; workers that render later
// fonts meanwhile neither hang the build nor end it earlier.
TEST(BuildDatabaseTest, RendererFailureEndsTheBuildAfterTheFontsBeforeIt) {
  std::vector<FontJob> jobs;
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"})
    for (char style : {' ', '2', '3'}) jobs.push_back({Entry(name, "PRI", style)});
  for (int threads : {1, 2, 5}) {
    test::Sandbox box;
    TDatabase db(box.str());
    EXPECT_THROW(BuildDatabase(db, jobs, MakeFaulty, threads), RasteriserFault) << threads;
    ASSERT_EQ(db.FontCount(), 6) << threads;
    EXPECT_EQ(db.ReadFontEntry(5).Name, "Beta") << threads;
    EXPECT_EQ(db.SortedRecordCount(), 6) << threads;
  }
}

// What a build stopped at any moment would leave: checked after every font.
// The catalogue only grows, each catalogued font has its picture and
// patterns, and (unless the catalogue is appended in the background, where
// the sorted copy follows a moment later) the sorted copy is in step.
class CrashSafetyCheck : public IBuildProgress {
 public:
  CrashSafetyCheck(const test::Sandbox& box, TDatabase& db, bool sortedInStep = true)
      : box_(box), db_(db), sortedInStep_(sortedInStep) {}
  void Progress(int done, int, const std::string&) override {
    if (done == 0) return;
    const std::int32_t count = db_.FontCount();
    EXPECT_GE(count, counts.empty() ? 0 : counts.back()) << "after font " << done;
    counts.push_back(count);
    if (sortedInStep_) EXPECT_EQ(db_.SortedRecordCount(), count) << "after font " << done;
    for (std::int32_t n = 0; n < count; ++n) {
      const TFontEntry e = db_.ReadFontEntry(n);
      EXPECT_TRUE(std::filesystem::exists(db_.PictureFileName(e))) << EntryTitle(e);
      for (int ch = 0; ch < kCharCount; ++ch)
        EXPECT_GE(std::filesystem::file_size(box_ / ("DTA/c" + std::to_string(ch))),
                  std::uintmax_t(n + 1) * kPatternRecordSize)
            << EntryTitle(e) << " character " << ch;
    }
  }
  std::vector<std::int32_t> counts;

 private:
  const test::Sandbox& box_;
  TDatabase& db_;
  bool sortedInStep_;
};

TEST(BuildDatabaseTest, CatalogueGrowsInWholeBatchesOfCompleteFonts) {
  test::Sandbox reference;
  TDatabase refDb(reference.str());
  BuildDatabase(refDb, MixedJobs(), MakeInstalled, 1);
  const auto expected = Tree(reference);

  for (int jobs : {1, 3}) {
    test::Sandbox box;
    TDatabase db(box.str());
    CrashSafetyCheck check(box, db);
    const BuildResult result = BuildDatabase(db, MixedJobs(), MakeInstalled, jobs, &check, {4, 1e9});
    ASSERT_EQ(result.added.size(), 18u);
    ASSERT_EQ(check.counts.size(), 20u);
    // Appended four at a time, the rest at the end.
    std::int32_t stored = 0;
    for (std::size_t i = 0; i < check.counts.size(); ++i) {
      if (i != 4 && i != 7) ++stored;  // the two rejected jobs
      EXPECT_EQ(check.counts[i], stored / 4 * 4) << "after font " << i + 1 << ", jobs " << jobs;
    }
    EXPECT_EQ(db.FontCount(), 18);
    EXPECT_TRUE(Tree(box) == expected) << "jobs " << jobs;
  }
  // A batch of one font, and batches by time alone, give the same files.
  for (CatalogueBatching batching : {CatalogueBatching{1, 1e9}, CatalogueBatching{1000, 0}}) {
    test::Sandbox box;
    TDatabase db(box.str());
    CrashSafetyCheck check(box, db);
    BuildDatabase(db, MixedJobs(), MakeInstalled, 4, &check, batching);
    for (std::size_t i = 0; i < check.counts.size(); ++i)
      EXPECT_EQ(check.counts[i], std::int32_t(i + 1) - (i >= 4) - (i >= 7)) << "after font " << i + 1;
    EXPECT_TRUE(Tree(box) == expected);
  }
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// MixedJobs from Debian packages, with two fonts coming again from Google
// Fonts files of the same designs: merged, their sources land between
// other fonts' sources and batches.
std::vector<FontJob> JobsWithMerges() {
  std::vector<FontJob> jobs = MixedJobs();
  for (FontJob& job : jobs) job.origin = {FontSourceKind::Debian, "fonts-" + job.entry.Name};
  const auto google = [](const char* name, char style, const char* file) {
    FontJob job{Entry(name, "GOO", style)};
    job.origin = {FontSourceKind::Fontsource, std::string("@fontsource/") + name + "@1.0.0", name, "OFL-1.1"};
    job.file = file;
    return job;
  };
  jobs.insert(jobs.begin() + 9, google("Alpha", ' ', "/google/alpha.woff2"));
  jobs.push_back(google("Beta", '3', "/google/beta-bold-italic.woff2"));
  return jobs;
}

std::unique_ptr<IGlyphRasteriser> MakeInstalledWithCopies() {
  std::unique_ptr<IGlyphRasteriser> r = MakeInstalled();
  static_cast<FakeRasteriser&>(*r).files = {{"/google/alpha.woff2", {"Alpha", ' '}},
                                            {"/google/beta-bold-italic.woff2", {"Beta", '3'}}};
  return r;
}

// However many threads draw and however the catalogue is batched, in the
// background or not, every file of the database is the same, byte for byte.
TEST(BuildDatabaseTest, FilesDoNotDependOnThreadsOrBatching) {
  const auto build = [](const test::Sandbox& box, int threads, CatalogueBatching batching) {
    TDatabase db(box.str());
    const BuildResult r =
        BuildDatabase(db, JobsWithMerges(), MakeInstalledWithCopies, threads, nullptr, batching, {}, {}, true);
    EXPECT_EQ(r.merged, 2);
    return Tree(box);
  };
  test::Sandbox reference;
  const auto expected = build(reference, 1, {1, 1e9, false});
  ASSERT_EQ(expected.count("SOURCES.TXT"), 1u);
  struct Case {
    int threads;
    CatalogueBatching batching;
  };
  const Case cases[] = {{1, {1000, 1e9, false}}, {8, {}},          {8, {1, 1e9, true}}, {3, {4, 1e9, true}},
                        {2, {1000, 0, true}},    {1, {2, 1e9, true}}, {4, {3, 0, false}}, {0, {32, 0.5, true}}};
  for (const Case& c : cases) {
    test::Sandbox box;
    EXPECT_TRUE(build(box, c.threads, c.batching) == expected)
        << c.threads << " threads, batches of " << c.batching.fonts << " or " << c.batching.seconds
        << " s, background " << c.batching.background;
  }
}

// Cataloguing in the background lags behind the fonts handled, but no font
// is catalogued before its patterns and picture are written.
TEST(BuildDatabaseTest, CataloguingInTheBackgroundCataloguesOnlyCompleteFonts) {
  for (int jobs : {1, 3}) {
    for (int fonts : {1, 4}) {
      test::Sandbox box;
      TDatabase db(box.str());
      CrashSafetyCheck check(box, db, false);
      const BuildResult result =
          BuildDatabase(db, MixedJobs(), MakeInstalled, jobs, &check, {fonts, 1e9, true});
      EXPECT_EQ(result.added.size(), 18u);
      EXPECT_EQ(check.counts.size(), 20u);
      EXPECT_EQ(db.FontCount(), 18) << jobs << " jobs, batches of " << fonts;
      EXPECT_EQ(db.SortedRecordCount(), 18);
    }
  }
}

// The failures of the foreground cases above leave the same catalogue when
// batches are catalogued in the background.
TEST(BuildDatabaseTest, FailuresLeaveTheFontsBeforeThemCataloguedInTheBackground) {
  const CatalogueBatching background{2, 1e9, true};
  for (int jobs : {1, 4}) {
    test::Sandbox box;
    TDatabase db(box.str());
    box.writeFile("PICT/ADO", "a file where the foundry folder belongs");
    EXPECT_THROW(BuildDatabase(db, MixedJobs(), MakeInstalled, jobs, nullptr, background), ZorError) << jobs;
    EXPECT_EQ(db.FontCount(), 1) << jobs;
    EXPECT_EQ(db.SortedRecordCount(), 1) << jobs;
  }
  std::vector<FontJob> jobs;
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"})
    for (char style : {' ', '2', '3'}) jobs.push_back({Entry(name, "PRI", style)});
  for (int threads : {1, 2, 5}) {
    test::Sandbox box;
    TDatabase db(box.str());
    EXPECT_THROW(BuildDatabase(db, jobs, MakeFaulty, threads, nullptr, background), RasteriserFault) << threads;
    EXPECT_EQ(db.FontCount(), 6) << threads;
    EXPECT_EQ(db.SortedRecordCount(), 6) << threads;
  }
}

}  // namespace
}  // namespace zor
