// Start-up's search for the database and the DataDir setting: the user's
// stored value is never replaced, also when it cannot be reached now or is
// longer than a setting's 255 bytes.
#include "engine/app/data_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/ini_file.h"
#include "engine/app/profile.h"
#include "support/sandbox.h"
#include "support/scoped_env.h"

namespace zor {
namespace {

class StoredDataDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    profile_.SetFileName((box_ / "WIN.INI").string());
    profile_.SetSection("Zorbalin");
    options_.profile = &profile_;
    options_.programDirectory = (box_ / "prog").string();
    box_.writeFile("prog/ZORDATA/FONTLIST.IDX", "");
  }
  // The value as it stands in the file, not cut by the settings component.
  std::string stored() {
    return ReadIniValue(box_ / "WIN.INI", "Zorbalin", "DataDir").value_or("<none>");
  }
  void store(const std::string& value) {
    ASSERT_TRUE(WriteIniValue(box_ / "WIN.INI", "Zorbalin", "DataDir", value));
  }
  // A directory below the sandbox whose path is longer than `bytes`.
  std::string longDirectory(std::size_t bytes) {
    std::string dir = box_.str();
    while (dir.size() <= bytes) dir += std::string(60, 'd') + "/";
    return dir;
  }

  test::Sandbox box_;
  TProfile profile_;
  TDataDirectoryOptions options_;
};

// A disk that is not mounted at this start: the database beside the program
// serves now, the setting stays and is used again once the disk is back.
TEST_F(StoredDataDirectory, AnUnreachableSettingIsKeptAndUsedNextTime) {
  const std::string mounted = box_.str() + "disk/fonts/";
  for (const std::string& setting : {mounted, mounted.substr(0, mounted.size() - 1)}) {
    SCOPED_TRACE(setting);
    std::filesystem::remove_all(box_ / "disk");
    store(setting);
    const TDataDirectoryLocation now = LocateDataDirectory(options_);
    EXPECT_TRUE(now.found);
    EXPECT_EQ(now.directory, box_.str() + "prog/ZORDATA/");
    EXPECT_EQ(stored(), setting);

    box_.writeFile("disk/fonts/FONTLIST.IDX", "");
    const TDataDirectoryLocation later = LocateDataDirectory(options_);
    EXPECT_TRUE(later.found);
    EXPECT_EQ(later.directory, mounted);
    EXPECT_EQ(stored(), setting);
  }
}

// A path longer than 255 bytes is read whole and never written back cut.
TEST_F(StoredDataDirectory, ALongSettingIsReadWholeAndNeverCut) {
  const std::string deep = longDirectory(300);
  ASSERT_GT(deep.size(), 300u);
  store(deep);
  EXPECT_EQ(LocateDataDirectory(options_).directory, box_.str() + "prog/ZORDATA/");  // not there yet
  EXPECT_EQ(stored(), deep);

  box_.writeFile(deep.substr(box_.str().size()) + "FONTLIST.IDX", "");
  const TDataDirectoryLocation where = LocateDataDirectory(options_);
  EXPECT_TRUE(where.found);
  EXPECT_EQ(where.directory, deep);
  EXPECT_EQ(stored(), deep);
}

// An empty setting is filled in with the database found beside the program,
// unless its path is longer than a setting holds.
TEST_F(StoredDataDirectory, AnEmptySettingRemembersTheProgramsDatabase) {
  store("");
  EXPECT_TRUE(LocateDataDirectory(options_).found);
  EXPECT_EQ(stored(), box_.str() + "prog/ZORDATA/");

  const std::string deepProgram = longDirectory(260);
  box_.writeFile(deepProgram.substr(box_.str().size()) + "ZORDATA/FONTLIST.IDX", "");
  options_.programDirectory = deepProgram;
  store("");
  const TDataDirectoryLocation where = LocateDataDirectory(options_);
  EXPECT_TRUE(where.found);
  EXPECT_EQ(where.directory, deepProgram + "ZORDATA/");
  EXPECT_EQ(stored(), "");
}

// Which of the four places hold a catalogue decides which one is used; only
// the one beside the program is remembered in an empty DataDir.
TEST_F(StoredDataDirectory, TheFirstPlaceHoldingACatalogueWins) {
  struct Case {
    bool setting, beside, user, installed;
    const char* used;        // "" when none holds a catalogue
    const char* remembered;  // DataDir afterwards
  };
  const Case cases[] = {
      {true, true, true, true, "set/", "set/"},
      {false, true, true, true, "prog/ZORDATA/", "prog/ZORDATA/"},
      {false, false, true, true, "home/zorbalin/ZORDATA/", ""},
      {false, false, false, true, "usr/share/zorbalin/ZORDATA/", ""},
      {false, false, true, false, "home/zorbalin/ZORDATA/", ""},
      {true, false, false, true, "set/", "set/"},
      {false, false, false, false, "", ""},
  };
  const std::string places[] = {"set/", "prog/ZORDATA/", "home/zorbalin/ZORDATA/", "usr/share/zorbalin/ZORDATA/"};
  options_.userDirectory = box_.str() + places[2];
  options_.installedDirectory = (box_ / places[3]).string();  // without the trailing "/"
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("expected ") + (*c.used ? c.used : "none"));
    for (const std::string& place : places) std::filesystem::remove_all(box_ / place);
    const bool holds[] = {c.setting, c.beside, c.user, c.installed};
    for (int i = 0; i < 4; ++i)
      if (holds[i]) box_.writeFile(places[i] + "FONTLIST.IDX", "");
    // A setting that names no database is passed over.
    store(box_.str() + places[0]);
    if (!c.setting) store("");

    const TDataDirectoryLocation where = LocateDataDirectory(options_);
    EXPECT_EQ(where.found, *c.used != 0);
    if (*c.used) {
      EXPECT_EQ(where.directory, box_.str() + c.used);
    }
    const std::string remembered = *c.remembered ? box_.str() + c.remembered : "";
    EXPECT_EQ(stored(), remembered);
    // Looked at in order, up to the one used.
    std::vector<std::string> expectTried;
    for (int i = c.setting ? 0 : 1; i < 4; ++i) {
      expectTried.push_back(box_.str() + places[i]);
      if (holds[i]) break;
    }
    EXPECT_EQ(where.tried, expectTried);
  }
}

// Asking for the medium looks again at every place after DataDir: a user who
// builds a database of their own meanwhile is not asked again.
TEST_F(StoredDataDirectory, AfterTheQuestionEveryPlaceIsLookedAtAgain) {
  std::filesystem::remove_all(box_ / "prog");
  options_.userDirectory = box_.str() + "home/";
  options_.installedDirectory = box_.str() + "installed/";
  int asked = 0;
  options_.askForMedium = [&] {
    if (++asked == 2) box_.writeFile("installed/FONTLIST.IDX", "");
    return true;
  };
  const TDataDirectoryLocation where = LocateDataDirectory(options_);
  EXPECT_TRUE(where.found);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(where.directory, box_.str() + "installed/");
  EXPECT_EQ(where.tried, (std::vector<std::string>{box_.str() + "prog/ZORDATA/", box_.str() + "home/",
                                                   box_.str() + "installed/"}));
  EXPECT_EQ(stored(), "<none>");
}

TEST(UserDataDirectory, FollowsTheXdgBaseDirectoryRules) {
  const std::optional<std::string> unset;
  struct Case {
    std::optional<std::string> xdg, home;
    std::string expected;
  } cases[] = {
      {"/data", "/home/u", "/data/zorbalin/ZORDATA/"},
      {"/data/", "/home/u", "/data/zorbalin/ZORDATA/"},
      {unset, "/home/u", "/home/u/.local/share/zorbalin/ZORDATA/"},
      {"", "/home/u/", "/home/u/.local/share/zorbalin/ZORDATA/"},
      {"relative/data", "/home/u", "/home/u/.local/share/zorbalin/ZORDATA/"},
      {unset, "also/relative", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg.value_or("<unset>") + " " + c.home.value_or("<unset>"));
    const test::ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    const test::ScopedEnv home("HOME", c.home);
    EXPECT_EQ(UserDataDirectory(), c.expected);
  }
}

// A program directory and a settings file in a sandbox.
class DataDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    profile_.SetFileName((box_ / "WIN.INI").string());
    profile_.SetSection("Zorbalin");
    std::filesystem::create_directories(box_ / "prog");
    options_.profile = &profile_;
    options_.programDirectory = (box_ / "prog").string();
  }
  std::string makeDatabase(const std::string& rel, const std::string& catalogueName = "FONTLIST.IDX") {
    box_.writeFile(rel + "/" + catalogueName, "");
    return box_.str() + rel + "/";
  }
  std::string storedDataDir() {
    profile_.SetDefaultText("<none>");
    profile_.SetEntry("DataDir");
    return profile_.Text();
  }
  void storeDataDir(const std::string& v) {
    profile_.SetEntry("DataDir");
    profile_.SetText(v);
  }

  test::Sandbox box_;
  TProfile profile_;
  TDataDirectoryOptions options_;
};

TEST_F(DataDirectoryTest, SettingComesFirstAndIsNotRewritten) {
  const std::string db = makeDatabase("elsewhere");
  makeDatabase("prog/ZORDATA");
  storeDataDir(db.substr(0, db.size() - 1));  // without the trailing "/"
  const auto where = LocateDataDirectory(options_);
  EXPECT_TRUE(where.found);
  EXPECT_EQ(where.directory, db);
  EXPECT_EQ(where.tried, (std::vector<std::string>{db}));
  EXPECT_EQ(storedDataDir(), db.substr(0, db.size() - 1));
}

TEST_F(DataDirectoryTest, BesideTheProgramIsFoundAndRememberedWhenUnset) {
  for (const char* setting : {"", "/no/such/dir", "relative/nothing"}) {
    storeDataDir(setting);
    const std::string db = makeDatabase("prog/ZORDATA", "fontlist.idx");
    bool switched = false;
    options_.beforeSwitch = [&] { switched = true; };
    const auto where = LocateDataDirectory(options_);
    EXPECT_TRUE(where.found) << setting;
    EXPECT_TRUE(switched);
    EXPECT_EQ(where.directory, db);
    // Only an empty setting is filled in; the user's own is kept.
    EXPECT_EQ(storedDataDir(), std::string(setting).empty() ? db : std::string(setting));
    EXPECT_EQ(where.tried.size(), std::string(setting).empty() ? 1u : 2u);
  }
}

TEST_F(DataDirectoryTest, AsksUntilTheDatabaseAppearsWithoutRemembering) {
  // A directory named like the catalogue is no catalogue.
  std::filesystem::create_directories(box_ / "prog/ZORDATA/FONTLIST.IDX");
  int asked = 0;
  options_.askForMedium = [&] {
    if (++asked == 3) {
      std::filesystem::remove(box_ / "prog/ZORDATA/FONTLIST.IDX");
      makeDatabase("prog/ZORDATA");
    }
    return true;
  };
  const auto where = LocateDataDirectory(options_);
  EXPECT_TRUE(where.found);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(storedDataDir(), "<none>");
}

TEST_F(DataDirectoryTest, GivingUpReportsWhereItLooked) {
  storeDataDir(box_.str() + "empty");
  std::filesystem::create_directories(box_ / "empty");
  int asked = 0;
  options_.askForMedium = [&] { return ++asked < 2; };
  const auto where = LocateDataDirectory(options_);
  EXPECT_FALSE(where.found);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(where.tried, (std::vector<std::string>{box_.str() + "empty/", box_.str() + "prog/ZORDATA/"}));
  // Nobody to ask: one look and done.
  options_.askForMedium = nullptr;
  EXPECT_FALSE(LocateDataDirectory(options_).found);
}

TEST(DataDirectory, ExecutableDirectoryIsThisProgramsFolder) {
  const std::string dir = ExecutableDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(dir + "test_app"));
}

}  // namespace
}  // namespace zor
