// Damaged databases: each of identify, catalogue and build-database either
// works or fails with one line naming the file (and the record); none
// crashes, hangs, writes outside the data directory or changes a file it
// only reads.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "robustness/robust_support.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;
using robust::Outcome;

constexpr int kFonts = 3;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Puts text at offset `at` of record n of a catalogue file.
void Patch(const fs::path& file, int n, int at, const std::string& text) {
  std::string bytes = Read(file);
  bytes.replace(static_cast<std::size_t>(n) * 60 + static_cast<std::size_t>(at), text.size(), text);
  Write(file, bytes);
}
// The same damage in both catalogue files (the sorted one is in the same
// order as the catalogue for the synthetic fonts).
void PatchBoth(const std::string& dir, int n, int at, const std::string& text) {
  Patch(dir + "FONTLIST.IDX", n, at, text);
  Patch(dir + "FONTLIST.ALL", n, at, text);
}
void ForEachPatternFile(const std::string& dir, const std::function<void(const fs::path&)>& f) {
  for (const auto& e : fs::directory_iterator(dir + "DTA")) f(e.path());
}

// What a command must do with a case: work (exit 0; a warning, when it has
// mentions, holding them), or fail with one line holding every mention.
struct Expect {
  bool works = true;
  std::vector<std::string> mentions;
};
Expect Works() { return {}; }
Expect WorksWithWarning(std::vector<std::string> mentions) { return {true, std::move(mentions)}; }
Expect Fails(std::vector<std::string> mentions) { return {false, std::move(mentions)}; }

struct DamageCase {
  const char* name;
  std::function<void(const std::string& dir)> damage;
  Expect identify, catalogue, build;
  // Lines the listing must hold, in this order, when catalogue works.
  std::vector<std::string> listed = {};
  bool dataIsFile = false;
  bool readOnly = false;
};

// Names in test listings instead of the bytes of the case.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

std::vector<DamageCase> Cases() {
  const std::string name49(49, 'N');
  return {
      {"TruncatedCatalogue", [](const std::string& d) { fs::resize_file(d + "FONTLIST.IDX", 2 * 60 + 25); },
       Works(), Works(), Works(), {"Font0", "Font1"}},
      {"CatalogueSizeNoMultipleOf60", [](const std::string& d) { Write(d + "FONTLIST.IDX", Read(d + "FONTLIST.IDX") + "tail bytes"); },
       Works(), Works(), Works(), {"Font0", "Font1", "Font2"}},
      {"NonNumericPictureNumber", [](const std::string& d) { PatchBoth(d, 1, 53, "  x12"); },
       WorksWithWarning({"FONTLIST.IDX record 1", "x12"}), Fails({"FONTLIST.ALL", "record 1"}), Fails({"FONTLIST.IDX", "record 1"})},
      {"NegativePictureNumber", [](const std::string& d) { PatchBoth(d, 2, 53, "  -12"); },
       WorksWithWarning({"FONTLIST.IDX record 2", "-12"}), Fails({"FONTLIST.ALL", "record 2"}), Fails({"FONTLIST.IDX", "record 2"})},
      {"Name49WithoutPadding", [name49](const std::string& d) { PatchBoth(d, 2, 0, name49); },
       Works(), Works(), Works(), {name49}},
      {"MissingPatternFolder", [](const std::string& d) { fs::remove_all(d + "DTA"); },
       Works(), Works(), Works(), {"Font0"}},
      {"PatternFilesShorter", [](const std::string& d) {
         ForEachPatternFile(d, [](const fs::path& p) { fs::resize_file(p, 256 + 100); });
       }, Works(), Works(), Works()},
      {"PatternFilesLonger", [](const std::string& d) {
         ForEachPatternFile(d, [](const fs::path& p) { Write(p, Read(p) + Read(p) + "xyz"); });
       }, Works(), Works(), Works()},
      // The values form is read in place of the counts form that a build
      // writes: a build would add fonts that are never found.
      {"EmptyValuesFileBesideCounts", [](const std::string& d) { Write(d + "DTA/a7", ""); },
       Works(), Works(), Fails({"DTA/a7", "values form"})},
      {"SortedCatalogueOutOfStep", [](const std::string& d) { fs::resize_file(d + "FONTLIST.ALL", 60); },
       Works(), Works(), Works(), {"Font0", "Font1", "Font2"}},
      {"SortedCatalogueOutOfOrder", [](const std::string& d) {
         const std::string all = Read(d + "FONTLIST.ALL");
         Write(d + "FONTLIST.ALL", all.substr(120, 60) + all.substr(0, 120));
       }, Works(), Works(), Works(), {"Font0", "Font1", "Font2"}},
      // A FIFO read without a writer would block for ever.
      {"SortedCatalogueIsAFifo", [](const std::string& d) {
         fs::remove(d + "FONTLIST.ALL");
         ASSERT_EQ(::mkfifo((d + "FONTLIST.ALL").c_str(), 0644), 0);
       }, Works(), Works(), Works(), {"Font0", "Font1", "Font2"}},
      {"NamesInMixedCase", [](const std::string& d) {
         fs::rename(d + "FONTLIST.IDX", d + "fontlist.idx");
         fs::rename(d + "FONTLIST.ALL", d + "FontList.All");
         fs::rename(d + "DTA", d + "dta");
         fs::rename(d + "dta/c7", d + "dta/C7");
       }, Works(), Works(), Works(), {"Font0"}},
      {"FoundryCodesLeavingTheFolder", [](const std::string& d) {
         PatchBoth(d, 0, 50, "../");
         PatchBoth(d, 1, 50, "/..");
         PatchBoth(d, 2, 50, "..\\");
       }, Works(), Works(), Works(), {"Font0", "Font1", "Font2"}},
      {"NulAndBlanksInFields", [](const std::string& d) {
         PatchBoth(d, 0, 2, std::string("\0x", 2));
         PatchBoth(d, 1, 50, std::string("P\0I", 3));
         PatchBoth(d, 2, 50, "   ");
       }, Works(), Works(), Works(), {"Font1", "Font2"}},
      {"DataDirectoryIsAFile", nullptr, Fails({"data"}), Fails({"data"}), Fails({"data"}), {}, true},
      {"ReadOnlyDataDirectory", nullptr, Works(), Works(), Fails({"data"}), {"Font0"}, false, true},
  };
}

// Whether a process of the user nobody can run the tool and read dir.
bool NobodyCanRun(const std::string& dir) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && ::access(ZORBALIN_CLI_PATH, X_OK) == 0 &&
                    ::access(dir.c_str(), R_OK | X_OK) == 0;
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class DamagedDatabase : public ::testing::TestWithParam<DamageCase> {
 protected:
  void SetUp() override {
    // The permission case runs the tool without root rights, so every
    // folder on the way must be open to others.
    fs::permissions(box_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    dir_ = box_.str() + "data/";
    config_ = box_.str() + "config";
    fs::create_directories(config_);
    fs::permissions(config_, fs::perms::all);
    page_ = box_.str() + "page.bmp";
    robust::WriteTestPage(page_);
    list_ = box_.str() + "fonts.txt";
    Write(list_, robust::TestFontFile() + "\n");
    const DamageCase& c = GetParam();
    if (c.dataIsFile) {
      Write(box_.str() + "data", "not a folder\n");
      dir_ = box_.str() + "data";
      return;
    }
    robust::WriteSyntheticDatabase(dir_, kFonts);
    if (c.damage) c.damage(dir_);
    if (c.readOnly) {
      // Root writes anywhere: the tool then runs as nobody, who must reach it.
      if (::geteuid() == 0 && !NobodyCanRun(dir_))
        GTEST_SKIP() << "the user nobody cannot run " << ZORBALIN_CLI_PATH << " here";
      for (const auto& e : fs::recursive_directory_iterator(dir_))
        fs::permissions(e.path(), e.is_directory() ? fs::perms(0555) : fs::perms(0444));
      fs::permissions(dir_, fs::perms(0555));
    }
  }

  // Everything of the sandbox but the data directory and the settings.
  std::map<std::string, std::string> Outside() const {
    auto all = robust::Snapshot(box_.str());
    std::map<std::string, std::string> rest;
    for (auto& [k, v] : all)
      if (k.rfind("data", 0) != 0 && k.rfind("config", 0) != 0) rest[k] = v;
    return rest;
  }

  void Check(const char* command, const std::vector<std::string>& args, const Expect& expect, bool readsOnly,
             const std::vector<std::string>& listed = {}) {
    SCOPED_TRACE(command);
    const auto outsideBefore = Outside();
    const auto dataBefore = robust::Snapshot(dir_);
    robust::RunOptions options;
    options.configDir = config_;
    options.asNobody = GetParam().readOnly;
    const Outcome o = robust::RunCli(args, options);
    EXPECT_FALSE(o.hung);
    EXPECT_EQ(o.signal, 0) << o.err;
    EXPECT_EQ(Outside(), outsideBefore) << "wrote outside the data directory";
    if (readsOnly) {
      EXPECT_EQ(robust::Snapshot(dir_), dataBefore) << "changed a file it only read";
    }
    if (expect.works) {
      EXPECT_EQ(o.code, 0) << o.err;
      for (const auto& m : expect.mentions) EXPECT_NE(o.err.find(m), std::string::npos) << m << " in " << o.err;
      std::size_t at = 0;
      for (const auto& l : listed) {
        at = o.out.find(l, at);
        ASSERT_NE(at, std::string::npos) << l << " (in this order)\n" << o.out;
      }
      return;
    }
    // A failure leaves the database as it was; a writer's lock file, made
    // before it found the damage, holds nothing.
    auto dataAfter = robust::Snapshot(dir_);
    if (!readsOnly && !dataBefore.count(".lock") && dataAfter[".lock"].empty()) dataAfter.erase(".lock");
    EXPECT_EQ(dataAfter, dataBefore) << "a failed command changed the database";
    EXPECT_EQ(o.code, 1) << o.err;
    // One line, and only the message: no warnings before it.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.err.rfind("zorbalin-cli: ", 0), 0u) << o.err;
    for (const auto& m : expect.mentions) EXPECT_NE(o.err.find(m), std::string::npos) << m << " in " << o.err;
  }

  test::Sandbox box_;
  std::string dir_, config_, page_, list_;
};

TEST_P(DamagedDatabase, IdentifyCatalogueAndBuild) {
  const DamageCase& c = GetParam();
  std::vector<std::string> identify = {"identify", page_};
  for (const auto& m : robust::TestPageMarks()) identify.push_back(m);
  identify.insert(identify.end(), {"--data", dir_});
  Check("identify", identify, c.identify, true);
  Check("catalogue", {"catalogue", "--data", dir_}, c.catalogue, true, c.listed);
  Check("build-database", {"build-database", dir_, "--files-from", list_, "--jobs", "2"}, c.build, false);
  if (c.build.works) {
    for (const auto& p : robust::CheckDatabaseConsistency(dir_)) ADD_FAILURE() << p;
    // A build over mixed-case names writes into the files that are there.
    EXPECT_FALSE(c.readOnly);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedDatabase, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// A build stopped between the catalogue write and the sorted rewrite leaves
// FONTLIST.ALL behind; the next build mends it even with nothing to add.
TEST(LaggingSortedCatalogue, IsMendedByABuildWithNothingToAdd) {
  test::Sandbox box;
  const std::string dir = box.str() + "data/";
  const std::string list = box.str() + "fonts.txt";
  std::ofstream(list) << robust::TestFontFile() << "\n";
  robust::WriteSyntheticDatabase(dir, kFonts);
  robust::RunOptions options;
  options.configDir = box.str() + "config";
  const std::vector<std::string> build = {"build-database", dir, "--files-from", list};
  ASSERT_EQ(robust::RunCli(build, options).code, 0);
  fs::resize_file(dir + "FONTLIST.ALL", 60);
  const std::string catalogue = Read(dir + "FONTLIST.IDX");

  const Outcome again = robust::RunCli(build, options);
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(Read(dir + "FONTLIST.IDX"), catalogue);
  for (const auto& p : robust::CheckDatabaseConsistency(dir)) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace zor
