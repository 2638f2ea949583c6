// Start-up's search for the database and the DataDir setting: the user's
// stored value is never replaced, also when it cannot be reached now or is
// longer than a setting's 255 bytes.
#include "engine/app/data_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/app/ini_file.h"
#include "engine/app/profile.h"
#include "support/sandbox.h"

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

}  // namespace
}  // namespace zor
