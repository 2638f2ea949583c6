/*
 * Runs TProfile and the functions around it against real INI files in a throwaway directory. The
 * fixture points ZORBALIN_CONFIG_DIR at its own sandbox and sets the section; each test then picks
 * an entry, perhaps a default, and compares what Text, Value, State and StoredText give with the
 * bytes of WIN.INI. One object serves a whole test, so its section, entry, default and stored text
 * carry over from step to step and the order of calls matters. The conversion, directory and
 * Profile1 tests work without the fixture, and the last two set the environment themselves.
 */
#include "engine/app/profile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/sandbox.h"
#include "support/scoped_env.h"

namespace zor {
namespace {

using test::ScopedEnv;

// Truth needs exactly yes, true or 1 in whatever letter case, and such a text also counts as the
// number 1. Numbers may have leading blanks and a sign, but one stray character behind the digits
// gives 0: " 12" is 12, while "12 " is 0. A number outside 32 bits also gives 0 and is not clamped
// to the nearest limit.
TEST(ProfileConversions, TruthAndNumbers) {
  const struct {
    std::string text;
    bool state;
    std::int32_t value;
  } cases[] = {
      {"yes", true, 1},
      {"Yes", true, 1},
      {"YES", true, 1},
      {"TRUE", true, 1},
      {"true", true, 1},
      {"tRuE", true, 1},
      {"1", true, 1},
      {"y", false, 0},
      {"on", false, 0},
      {"0", false, 0},
      {"2", false, 2},
      {"", false, 0},
      {"abc", false, 0},
      {" yes", false, 0},
      {"yes ", false, 0},
      {"01", false, 1},
      {"12", false, 12},
      {" 12", false, 12},
      {"   -7", false, -7},
      {"+7", false, 7},
      {"007", false, 7},
      {"2147483647", false, 2147483647},
      {"-2147483648", false, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"12 ", false, 0},
      {"12abc", false, 0},
      {"1.5", false, 0},
      {"0x10", false, 0},
      {"-", false, 0},
      {"- 1", false, 0},
      {"   ", false, 0},
  };
  for (const auto& c : cases) {
    // The quotes in the message show leading and trailing blanks when a row such as "yes " fails.
    EXPECT_EQ(ProfileTextIsTrue(c.text), c.state) << '"' << c.text << '"';
    EXPECT_EQ(ProfileTextToValue(c.text), c.value) << '"' << c.text << '"';
  }
}

class ProfileTest : public ::testing::Test {
 protected:
  ProfileTest() : env_("ZORBALIN_CONFIG_DIR", box_.path().string()) {
    profile_.SetSection("Zorbalin");
  }
  std::string file() const { return box_.readFile("WIN.INI"); }
  bool fileExists() const { return std::filesystem::exists(box_ / "WIN.INI"); }

  // The order of these members matters: they are built from top to bottom, so box_ exists when
  // env_ takes its path, and they are destroyed in reverse.
  test::Sandbox box_;
  ScopedEnv env_;
  TProfile profile_;
};

TEST_F(ProfileTest, StartsWithWinIniAndEmptyNames) {
  // A separate object is needed here, because the fixture has already given profile_ a section.
  const TProfile fresh;
  EXPECT_EQ(fresh.FileName(), "WIN.INI");
  EXPECT_EQ(fresh.Section(), "");
  EXPECT_EQ(fresh.Entry(), "");
  EXPECT_EQ(fresh.DefaultText(), "");
  EXPECT_EQ(fresh.StoredText(), "");
  EXPECT_EQ(profile_.FilePath(), box_.path() / "WIN.INI");
}

TEST_F(ProfileTest, MissingNameReadsEmptyAndWritesNothing) {
  // The nameless section holds a tip of its own, so a lookup with an empty section name would find
  // "x" if nothing stopped it earlier.
  box_.writeFile("WIN.INI", "[Zorbalin]\ntip=0100000\n[]\ntip=x\n");
  const std::string old = file();
  const struct {
    const char* section;
    const char* entry;
    const char* fileName;
  } cases[] = {{"", "tip", "WIN.INI"}, {"Zorbalin", "", "WIN.INI"}, {"Zorbalin", "tip", ""}};
  for (const auto& c : cases) {
    TProfile p;
    p.SetSection("Zorbalin");
    p.SetEntry("tip");
    p.SetDefaultText("default");
    ASSERT_EQ(p.Text(), "0100000");  // a stored text that the guard must clear
    // Each case blanks one of the three names and leaves the other two usable, so every name is
    // shown to be required by itself.
    p.SetSection(c.section);
    p.SetEntry(c.entry);
    p.SetFileName(c.fileName);
    EXPECT_EQ(p.Text(), "");
    EXPECT_EQ(p.StoredText(), "");
    EXPECT_FALSE(p.State());
    EXPECT_EQ(p.Value(), 0);
    // Writes under a missing name must leave both the stored text and the file as they were.
    p.SetText("1111111");
    p.SetState(true);
    p.SetValue(5);
    EXPECT_EQ(p.StoredText(), "");
    EXPECT_EQ(file(), old) << c.section << "|" << c.entry << "|" << c.fileName;
  }
  // Nor is an empty file name a file in the settings directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(box_.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(ProfileTest, MissingKeyReadsTheDefaultJustAssigned) {
  EXPECT_FALSE(fileExists());
  // The default belongs to the object and not to an entry, so it may be set before the entry is
  // chosen.
  profile_.SetDefaultText("0000000");
  profile_.SetEntry("tip");
  EXPECT_EQ(profile_.Text(), "0000000");
  EXPECT_EQ(profile_.StoredText(), "0000000");
  EXPECT_FALSE(fileExists());  // a read never creates the file

  // The same key in another section does not count: tip stands only under [Other], so the default
  // is still read.
  box_.writeFile("WIN.INI", "[Other]\ntip=1111111\n[Zorbalin]\nSelect=ANTS\n");
  EXPECT_EQ(profile_.Text(), "0000000");
  profile_.SetDefaultText("10");
  profile_.SetEntry("NumHitsPerChar");
  // A default goes through the same conversion as a stored text, here from "10" to 10.
  EXPECT_EQ(profile_.Value(), 10);
  profile_.SetDefaultText("SOLID");
  // Key names match without regard to case, so "select" finds "Select", and the text in the file
  // wins over the default SOLID.
  profile_.SetEntry("select");
  EXPECT_EQ(profile_.Text(), "ANTS");
}

TEST_F(ProfileTest, ReadsGoToTheFileEveryTime) {
  profile_.SetEntry("RubberWidth");
  profile_.SetDefaultText("5");
  box_.writeFile("WIN.INI", "[Zorbalin]\nRubberWidth=7\n");
  EXPECT_EQ(profile_.Value(), 7);
  // The file changes behind the object's back, so a cached 7 would show up here. The blank after
  // the equals sign does no harm to the number.
  box_.writeFile("WIN.INI", "[Zorbalin]\nRubberWidth= 12\n");
  EXPECT_EQ(profile_.Value(), 12);
  // With the file gone the read falls back to the default 5, not to the 12 read last.
  std::filesystem::remove(box_ / "WIN.INI");
  EXPECT_EQ(profile_.Value(), 5);
}

TEST_F(ProfileTest, StateAndValueReadThroughTheFile) {
  const struct {
    const char* stored;
    bool state;
    std::int32_t value;
  } cases[] = {{"yes", true, 1}, {"True", true, 1}, {"1", true, 1},  {"on", false, 0},
               {"12", false, 12}, {" 12", false, 12}, {"abc", false, 0}, {"", false, 0},
               {"-3", false, -3}};
  profile_.SetEntry("k");
  // The default 99 tells a key without text from a missing key: "k=" must read as 0, not as 99.
  profile_.SetDefaultText("99");
  for (const auto& c : cases) {
    box_.writeFile("WIN.INI", std::string("[Zorbalin]\nk=") + c.stored + "\n");
    EXPECT_EQ(profile_.State(), c.state) << c.stored;
    EXPECT_EQ(profile_.Value(), c.value) << c.stored;
    // The blank after the equals sign is not part of the text, so " 12" is stored as "12".
    EXPECT_EQ(profile_.StoredText(), std::string(c.stored).substr(c.stored[0] == ' ' ? 1 : 0));
  }
}

TEST_F(ProfileTest, WritesStateAndValueAsText) {
  profile_.SetEntry("flag");
  profile_.SetState(true);
  EXPECT_EQ(file(), "[Zorbalin]\nflag=True\n");
  EXPECT_EQ(profile_.StoredText(), "True");
  EXPECT_TRUE(profile_.State());
  profile_.SetState(false);
  EXPECT_EQ(file(), "[Zorbalin]\nflag=False\n");
  EXPECT_FALSE(profile_.State());

  profile_.SetEntry("RubberWidth");
  // The two extremes must survive the way to text and back. INT32_MIN comes last and is therefore
  // the value left in the file.
  for (const std::int32_t v : {0, 7, -42, INT32_MAX, INT32_MIN}) {
    profile_.SetValue(v);
    EXPECT_EQ(profile_.StoredText(), std::to_string(v));
    EXPECT_EQ(profile_.Value(), v);
  }
  // Five writes to one key leave a single line, and the entry written earlier keeps its place
  // above it.
  EXPECT_EQ(file(), "[Zorbalin]\nflag=False\nRubberWidth=-2147483648\n");
}

TEST_F(ProfileTest, TextsAreCutTo255) {
  // The limit of 255 applies on three paths: a text read from the file, a default, and a text
  // being written.
  const std::string longText(300, 'p');
  box_.writeFile("WIN.INI", "[Zorbalin]\nScanPath=" + longText + "\n");
  profile_.SetEntry("ScanPath");
  EXPECT_EQ(profile_.Text(), longText.substr(0, 255));

  profile_.SetEntry("missing");
  profile_.SetDefaultText(std::string(400, 'd'));
  EXPECT_EQ(profile_.DefaultText().size(), 255u);
  EXPECT_EQ(profile_.Text(), std::string(255, 'd'));

  profile_.SetEntry("AltDataDir");
  // One byte over the limit is enough to be cut, and the stored text already shows the cut form.
  profile_.SetText(std::string(256, 'w'));
  EXPECT_EQ(profile_.StoredText(), std::string(255, 'w'));
  EXPECT_EQ(profile_.Text(), std::string(255, 'w'));
}

TEST_F(ProfileTest, UpdatesInPlaceAndKeepsTheRestOfTheFile) {
  // Section and key differ in case from the names used below, and the lines end in CR LF. An
  // update must keep the spelling TIP and the line ends; the new key goes behind the last setting
  // of the section, ahead of the line that is no setting.
  box_.writeFile("WIN.INI",
                 "; edited by hand\r\n[Desktop]\r\nWallpaper=none\r\n\r\n[ZORBALIN]\r\n"
                 "DataDir=/cd/ZORDATA/\r\nTIP=0000000\r\nnot a setting\r\n");
  profile_.SetEntry("tip");
  profile_.SetText("0010000");
  profile_.SetEntry("ScanPath");
  profile_.SetText("/home/u/scans/");
  EXPECT_EQ(file(),
            "; edited by hand\r\n[Desktop]\r\nWallpaper=none\r\n\r\n[ZORBALIN]\r\n"
            "DataDir=/cd/ZORDATA/\r\nTIP=0010000\r\nScanPath=/home/u/scans/\r\nnot a setting\r\n");
  profile_.SetEntry("Tip");
  EXPECT_EQ(profile_.Text(), "0010000");
}

TEST_F(ProfileTest, FailedWriteIsSilentAndKeepsTheStoredText) {
  box_.writeFile("WIN.INI", "[Zorbalin]\nk=old\n");
  profile_.SetEntry("k");
  ASSERT_EQ(profile_.Text(), "old");
  profile_.SetText("new\nline");  // would break the file
  EXPECT_EQ(profile_.StoredText(), "old");
  // An equals sign in the key would make the line read back as key "a" with text "b=x". The stored
  // text stays "old" although the entry has changed.
  profile_.SetEntry("a=b");
  profile_.SetText("x");
  EXPECT_EQ(profile_.StoredText(), "old");
  EXPECT_EQ(file(), "[Zorbalin]\nk=old\n");

  // A settings directory that cannot be made.
  TProfile blocked;
  blocked.SetSection("Zorbalin");
  blocked.SetEntry("k");
  // WIN.INI is a plain file here, so no directory of that name can be made for inner.ini. This
  // object has read nothing yet, hence its stored text stays empty.
  blocked.SetFileName((box_ / "WIN.INI/inner.ini").string());
  blocked.SetText("new");
  EXPECT_EQ(blocked.StoredText(), "");
  EXPECT_EQ(file(), "[Zorbalin]\nk=old\n");

  // Root may write whatever the mode bits say, so the last case would prove nothing. The checks
  // above hold for every user and have run by now.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  profile_.SetEntry("k");
  // Without write permission on the directory no file can be created or renamed in it.
  std::filesystem::permissions(box_.path(), std::filesystem::perms::owner_read |
                                                std::filesystem::perms::owner_exec);
  profile_.SetText("new");
  // Permission comes back before the checks, because files cannot be removed from a directory
  // without it.
  std::filesystem::permissions(box_.path(), std::filesystem::perms::owner_all);
  EXPECT_EQ(profile_.StoredText(), "old");
  EXPECT_EQ(file(), "[Zorbalin]\nk=old\n");
}

TEST_F(ProfileTest, AbsoluteFileNameIsUsedAsItStands) {
  test::Sandbox other;
  // The folder "sub" is not made here, so the write has to create it.
  const std::string path = (other / "sub/settings.ini").string();
  profile_.SetFileName(path);
  EXPECT_EQ(profile_.FilePath(), std::filesystem::path(path));
  profile_.SetEntry("PrintFont");
  profile_.SetText("Courier");
  EXPECT_EQ(other.readFile("sub/settings.ini"), "[Zorbalin]\nPrintFont=Courier\n");
  EXPECT_FALSE(fileExists());
}

TEST(SettingsDirectory, PrefersTheOverrideThenXdgThenHome) {
  const struct {
    // The first usable variable wins. The override is taken as it stands, XDG_CONFIG_HOME gets
    // "zorbalin" added and HOME gets ".config/zorbalin". An empty text has the same effect as no
    // value, and a relative XDG path is passed over.
    std::optional<std::string> override_, xdg, home;
    std::string expected;
  } cases[] = {
      {"/o", "/x", "/h", "/o"},
      {std::nullopt, "/x", "/h", "/x/zorbalin"},
      {"", "/x", "/h", "/x/zorbalin"},
      {std::nullopt, std::nullopt, "/h", "/h/.config/zorbalin"},
      {std::nullopt, "", "/h", "/h/.config/zorbalin"},
      {std::nullopt, "relative", "/h", "/h/.config/zorbalin"},
  };
  for (const auto& c : cases) {
    ScopedEnv a("ZORBALIN_CONFIG_DIR", c.override_);
    ScopedEnv b("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv h("HOME", c.home);
    EXPECT_EQ(SettingsDirectory(), std::filesystem::path(c.expected));
  }
}

TEST(Profile1, IsTheProgramsSectionOfWinIni) {
  test::Sandbox box;
  ScopedEnv env("ZORBALIN_CONFIG_DIR", box.path().string());
  TProfile& p = Profile1();
  // Both calls must give the same object, so the entry set below stays with it for later callers.
  EXPECT_EQ(&p, &Profile1());
  EXPECT_EQ(p.Section(), "Zorbalin");
  EXPECT_EQ(p.FileName(), "WIN.INI");
  p.SetEntry("tip");
  p.SetText("0100000");
  EXPECT_EQ(box.readFile("WIN.INI"), "[Zorbalin]\ntip=0100000\n");
}

}  // namespace
}  // namespace zor
