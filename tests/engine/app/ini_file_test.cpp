/*
 * Pins down how settings files are read and changed, first in memory and then on disk. The
 * in-memory tests run tables of cases through Parse, Get, Set and Serialize and compare whole
 * texts, so a stray change to any byte shows. The tests on disk call ReadIniValue and
 * WriteIniValue in a sandbox of their own and then look at what is left there: the old content,
 * the links and the number of directory entries. Together they require that a write either takes
 * full effect or leaves the existing file as it was.
 */
#include "engine/app/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/sandbox.h"

namespace zor {
namespace {

// Each row parses its own text and asks for one key. The rows fix the choices a rewrite could
// easily alter: the first of duplicate keys or sections wins, later sections of the same name are
// not searched, and a value runs to the end of its line, quotes and semicolons included.
TEST(IniFileGet, FollowsTheSectionKeyValueModel) {
  const struct {
    const char* name;
    std::string file;
    std::string section, key;
    // Optional, to tell a key that is absent (nullopt) from one that is present with an empty
    // value ("").
    std::optional<std::string> expected;
  } cases[] = {
      {"plain", "[Zorbalin]\ntip=0100000\n", "Zorbalin", "tip", "0100000"},
      {"names ignore case", "[ZORBALIN]\nTIP=1\n", "zorbalin", "Tip", "1"},
      {"names ignore surrounding blanks", "  [ Zorbalin ]\n  tip  =1\n", "Zorbalin", " tip ", "1"},
      {"value blanks trimmed", "[s]\nk=   a b  \t\n", "s", "k", "a b"},
      {"value literal", "[s]\nk=\"q\" ;not a comment, x=y\n", "s", "k", "\"q\" ;not a comment, x=y"},
      {"empty value is present", "[s]\nk=\n", "s", "k", ""},
      {"crlf lines", "[s]\r\nk=v\r\nj=w\r\n", "s", "j", "w"},
      {"no final newline", "[s]\nk=last", "s", "k", "last"},
      {"key in another section", "[a]\nk=1\n[b]\nj=2\n", "a", "j", std::nullopt},
      {"second section", "[a]\nk=1\n[b]\nk=2\n", "b", "k", "2"},
      {"duplicate key first wins", "[s]\nk=1\nk=2\n", "s", "k", "1"},
      {"duplicate section first wins", "[s]\nk=1\n[t]\n[s]\nk=2\nj=3\n", "s", "k", "1"},
      {"only first of duplicate sections", "[s]\nk=1\n[s]\nj=3\n", "s", "j", std::nullopt},
      {"key before any section", "k=1\n[s]\n", "s", "k", std::nullopt},
      {"comment is no key", "[s]\n;k=1\n", "s", ";k", std::nullopt},
      {"junk ignored", "[s]\njunk\n=nokey\nk=1\n", "s", "k", "1"},
      {"header without bracket is junk", "[s]\n[broken\nk=1\n", "s", "k", "1"},
      {"text after header ignored", "[s] trailing\nk=1\n", "s", "k", "1"},
      {"utf-8 bytes kept", "[s]\nname=Zo\xC3\xABl\n", "s", "name", "Zo\xC3\xABl"},
      {"case folding is ASCII only", "[\xC3\x96s]\nk=1\n", "\xC3\xB6s", "k", std::nullopt},
      {"missing section", "[s]\nk=1\n", "t", "k", std::nullopt},
      {"empty file", "", "s", "k", std::nullopt},
      {"long value kept whole", "[s]\nk=" + std::string(1000, 'x') + "\n", "s", "k",
       std::string(1000, 'x')},
  };
  // EXPECT rather than ASSERT, so one failing row does not hide the others; the name tells which
  // row it was.
  for (const auto& c : cases)
    EXPECT_EQ(IniFile::Parse(c.file).Get(c.section, c.key), c.expected) << c.name;
}

// Compares the complete serialized text. In the first row "Tip = 0000000 " becomes "Tip=0010000":
// the key keeps the file's spelling, the blanks around the sign and the value go, and the CRLF
// stays. A new key goes right after the section's last key, ahead of the blank line and the
// comment that belong to the next section.
TEST(IniFileSet, ChangesOnlyWhatItMust) {
  const struct {
    const char* name;
    std::string before;
    std::string section, key, value;
    std::string after;
  } cases[] = {
      {"update in place keeps every other byte",
       "; settings\r\n[Other]\r\ntip=9\r\n[Zorbalin]\r\n junk \r\nTip = 0000000 \r\nX=1\r\n",
       "zorbalin", "tip", "0010000",
       "; settings\r\n[Other]\r\ntip=9\r\n[Zorbalin]\r\n junk \r\nTip=0010000\r\nX=1\r\n"},
      {"only the first duplicate changes", "[s]\nk=1\nk=2\n", "s", "k", "3", "[s]\nk=3\nk=2\n"},
      {"new key after the section's last key", "[a]\nx=1\n\n; about b\n[b]\ny=2\n", "a", "k", "v",
       "[a]\nx=1\nk=v\n\n; about b\n[b]\ny=2\n"},
      {"new key in an empty section", "[a]\n[b]\n", "a", "k", "v", "[a]\nk=v\n[b]\n"},
      {"new key at end without final newline", "[a]\nx=1", "a", "k", "v", "[a]\nx=1\nk=v\n"},
      {"new section after a blank line", "[a]\nx=1\n", "Zorbalin", "tip", "1",
       "[a]\nx=1\n\n[Zorbalin]\ntip=1\n"},
      {"new section keeps the file's line end", "[a]\r\nx=1", "b", "k", "v",
       "[a]\r\nx=1\r\n\r\n[b]\r\nk=v\r\n"},
      {"new section after an existing blank line", "[a]\n\n", "b", "k", "v", "[a]\n\n[b]\nk=v\n"},
      {"new file", "", "Zorbalin", "DataDir", "/data/", "[Zorbalin]\nDataDir=/data/\n"},
      {"names written trimmed", "", " s ", " k ", " v", "[s]\nk= v\n"},
      {"value written literally", "[s]\nk=1\n", "s", "k", "a=b [c] ;d \"e\"",
       "[s]\nk=a=b [c] ;d \"e\"\n"},
  };
  for (const auto& c : cases) {
    // Parsed afresh for each row, since Set changes the object.
    IniFile f = IniFile::Parse(c.before);
    EXPECT_TRUE(f.Set(c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(f.Serialize(), c.after) << c.name;
  }
}

// Each of these would read back as something else: a line break starts a new line, an = inside the
// key ends it early, a leading [ looks like a section header and a leading ; like a comment. Names
// that are empty once trimmed are refused too. The NUL case gives its length of 4 explicitly,
// because a std::string made from the bare literal would stop at the NUL and hold a valid "nul".
TEST(IniFileSet, RefusesWhatWouldCorruptTheFile) {
  const struct {
    std::string section, key, value;
  } cases[] = {
      {"s", "k", "two\nlines"}, {"s", "k", "cr\r"},        {"s", "k", std::string("nul\0", 4)},
      {"s", "a=b", "v"},        {"s", "[k]", "v"},         {"s", " [k", "v"},
      {"s", ";k", "v"},         {"s", "k\n", "v"},         {"s", "", "v"},
      {"s", "  ", "v"},         {"a]b", "k", "v"},         {"a\nb", "k", "v"},
      {"", "k", "v"},           {" \t", "k", "v"},
  };
  const std::string before = "[s]\nk=1\n";
  for (const auto& c : cases) {
    IniFile f = IniFile::Parse(before);
    EXPECT_FALSE(f.Set(c.section, c.key, c.value)) << c.section << "|" << c.key << "|" << c.value;
    // A refused Set must leave the object unchanged, not half edited.
    EXPECT_EQ(f.Serialize(), before);
  }
}

// Goes through Serialize and a second Parse, so it tests the written text and not just the
// object's memory. Characters such as [ ; and # are harmless here because they follow the = and do
// not start the line. No value has blanks at its ends, as Get would trim them.
TEST(IniFileSet, ValuesReadBackAsWritten) {
  const std::string values[] = {"", "0000000", "/home/u/scans/", "a=b", "[x]", ";x", "#x",
                                "\"quoted\"", "Zo\xC3\xABl", std::string(255, 'v')};
  for (const std::string& v : values) {
    IniFile f = IniFile::Parse("[other]\nk=0\n");
    ASSERT_TRUE(f.Set("Zorbalin", "k", v)) << v;
    const IniFile again = IniFile::Parse(f.Serialize());
    EXPECT_EQ(again.Get("Zorbalin", "k"), v);
    // Adding a section must not disturb the one already there.
    EXPECT_EQ(again.Get("other", "k"), "0");
  }
}

// The effective user counts, since the system checks file permissions against it. Root passes
// those checks, so the tests that expect a refused write would fail under it.
bool RunningAsRoot() { return ::geteuid() == 0; }

// Neither deep nor deep/er exists beforehand: reading reports no value, and writing has to make
// both folders as well as the file.
TEST(IniFileOnDisk, MissingFileReadsNothingAndWriteCreatesIt) {
  test::Sandbox box;
  const auto path = box / "deep/er/WIN.INI";
  EXPECT_EQ(ReadIniValue(path, "Zorbalin", "tip"), std::nullopt);
  ASSERT_TRUE(WriteIniValue(path, "Zorbalin", "tip", "0100000"));
  EXPECT_EQ(box.readFile("deep/er/WIN.INI"), "[Zorbalin]\ntip=0100000\n");
  EXPECT_EQ(ReadIniValue(path, "zorbalin", "TIP"), "0100000");
}

TEST(IniFileOnDisk, WriteReplacesTheFileAndLeavesNoTemporaries) {
  test::Sandbox box;
  box.writeFile("WIN.INI", "[a]\nx=1\n[Zorbalin]\ntip=0\n");
  ASSERT_TRUE(WriteIniValue(box / "WIN.INI", "Zorbalin", "tip", "1"));
  EXPECT_EQ(box.readFile("WIN.INI"), "[a]\nx=1\n[Zorbalin]\ntip=1\n");
  // One entry means that only WIN.INI is left; a forgotten temporary file would make it two.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(box.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(IniFileOnDisk, FailedWriteKeepsTheOldFileWhole) {
  if (RunningAsRoot()) GTEST_SKIP() << "permissions do not bind root";
  test::Sandbox box;
  const std::string old = "[a]\nx=1\n[Zorbalin]\ntip=0\n";
  box.writeFile("cfg/WIN.INI", old);
  // Without its write permission the folder takes no new, renamed or removed entries, while the
  // file in it can still be read for the check below.
  std::filesystem::permissions(box / "cfg", std::filesystem::perms::owner_read |
                                                std::filesystem::perms::owner_exec);
  EXPECT_FALSE(WriteIniValue(box / "cfg/WIN.INI", "Zorbalin", "tip", "1"));
  EXPECT_EQ(box.readFile("cfg/WIN.INI"), old);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(box / "cfg")) ++entries;
  EXPECT_EQ(entries, 1);
}

// The folder stays writable here, so putting a new file in the old one's place would succeed
// whatever the file's own mode is. The write must therefore respect the mode of the file itself,
// whether it forbids writing, reading or both.
TEST(IniFileOnDisk, ReadOnlyOrUnreadableFileIsNotReplaced) {
  if (RunningAsRoot()) GTEST_SKIP() << "permissions do not bind root";
  test::Sandbox box;
  const std::string old = "[Zorbalin]\ntip=0\nDataDir=/d/\n";
  for (const auto mode : {std::filesystem::perms::owner_read, std::filesystem::perms::owner_write,
                          std::filesystem::perms::none}) {
    box.writeFile("WIN.INI", old);
    std::filesystem::permissions(box / "WIN.INI", mode);
    EXPECT_FALSE(WriteIniValue(box / "WIN.INI", "Zorbalin", "tip", "1"));
    // Access is given back so that the check can read the file and the next round can write it
    // again.
    std::filesystem::permissions(box / "WIN.INI", std::filesystem::perms::owner_all);
    EXPECT_EQ(box.readFile("WIN.INI"), old);
  }
}

// Covers a link to the file itself and a link to its folder. Replacing the path as given would
// turn the first link into a plain file and leave real/WIN.INI with the old value, hence the
// checks on both the link and its target.
TEST(IniFileOnDisk, WritesThroughASymbolicLink) {
  test::Sandbox box;
  box.writeFile("real/WIN.INI", "[Zorbalin]\ntip=0\n");
  std::filesystem::create_directory_symlink(box / "real", box / "cfgdir");
  std::filesystem::create_symlink(box / "real/WIN.INI", box / "WIN.INI");
  ASSERT_TRUE(WriteIniValue(box / "WIN.INI", "Zorbalin", "tip", "1"));
  EXPECT_TRUE(std::filesystem::is_symlink(box / "WIN.INI"));
  EXPECT_EQ(box.readFile("real/WIN.INI"), "[Zorbalin]\ntip=1\n");
  ASSERT_TRUE(WriteIniValue(box / "cfgdir/WIN.INI", "Zorbalin", "tip", "2"));
  EXPECT_EQ(box.readFile("real/WIN.INI"), "[Zorbalin]\ntip=2\n");
}

// A link whose target is missing is followed (the target is made), never
// replaced by a file; a loop of links is no settings file.
TEST(IniFileOnDisk, ADanglingLinkIsFollowedNotReplaced) {
  test::Sandbox box;
  std::filesystem::create_directory(box / "real");
  // The target is relative, so it counts from the folder holding the link and not from the working
  // directory.
  std::filesystem::create_symlink("real/settings.ini", box / "WIN.INI");
  ASSERT_TRUE(WriteIniValue(box / "WIN.INI", "Zorbalin", "tip", "1"));
  EXPECT_TRUE(std::filesystem::is_symlink(box / "WIN.INI"));
  EXPECT_EQ(box.readFile("real/settings.ini"), "[Zorbalin]\ntip=1\n");
  EXPECT_EQ(ReadIniValue(box / "WIN.INI", "Zorbalin", "tip"), "1");

  // The two links point at each other, so following them never reaches a file. The write must fail
  // and leave the link's text as it was.
  std::filesystem::create_symlink("loop2.ini", box / "loop1.ini");
  std::filesystem::create_symlink("loop1.ini", box / "loop2.ini");
  EXPECT_FALSE(WriteIniValue(box / "loop1.ini", "Zorbalin", "tip", "1"));
  EXPECT_TRUE(std::filesystem::is_symlink(box / "loop1.ini"));
  EXPECT_EQ(std::filesystem::read_symlink(box / "loop1.ini"), "loop2.ini");
}

// Reading a directory counts as having no value, while writing is refused and the directory stays.
TEST(IniFileOnDisk, ADirectoryIsNoSettingsFile) {
  test::Sandbox box;
  std::filesystem::create_directory(box / "WIN.INI");
  EXPECT_EQ(ReadIniValue(box / "WIN.INI", "s", "k"), std::nullopt);
  EXPECT_FALSE(WriteIniValue(box / "WIN.INI", "s", "k", "v"));
  EXPECT_TRUE(std::filesystem::is_directory(box / "WIN.INI"));
}

// The parent of the path is a plain file, so no folder can be made there; that file must survive
// with its content.
TEST(IniFileOnDisk, WriteFailsWhereADirectoryCannotBeMade) {
  test::Sandbox box;
  box.writeFile("plain", "not a directory");
  EXPECT_EQ(ReadIniValue(box / "plain/WIN.INI", "s", "k"), std::nullopt);
  EXPECT_FALSE(WriteIniValue(box / "plain/WIN.INI", "s", "k", "v"));
  EXPECT_EQ(box.readFile("plain"), "not a directory");
}

// Written out unchecked, the value "a\nb=c" would add a second line that reads as a key b of its
// own.
TEST(IniFileOnDisk, InvalidWriteLeavesTheFileUntouched) {
  test::Sandbox box;
  const std::string old = "[s]\nk=1\n";
  box.writeFile("WIN.INI", old);
  EXPECT_FALSE(WriteIniValue(box / "WIN.INI", "s", "k", "a\nb=c"));
  EXPECT_FALSE(WriteIniValue(box / "WIN.INI", "s", "x=y", "1"));
  EXPECT_EQ(box.readFile("WIN.INI"), old);
}

// Checks the message of each kind of failure, not just that there was one. Only a part of the text
// is compared, so the wording around it may change.
TEST(IniFileOnDisk, AFailedWriteSaysWhy) {
  test::Sandbox box;
  box.writeFile("plain", "not a directory");
  std::filesystem::create_directory(box / "dir.ini");
  std::filesystem::create_symlink("loop2.ini", box / "loop1.ini");
  std::filesystem::create_symlink("loop1.ini", box / "loop2.ini");
  struct Case {
    const char* name;
    std::filesystem::path path;
    const char* key;
    std::string said;  // the failure names this
  };
  // The first case uses a path that can be written, as the last line of the test shows, so its
  // failure comes from the key alone.
  const Case cases[] = {
      {"invalid key", box / "WIN.INI", "x=y", "not a valid section, key or value"},
      {"no folder", box / "plain/WIN.INI", "k", (box / "plain").string() + ": cannot make the folder"},
      {"directory", box / "dir.ini", "k", (box / "dir.ini").string() + ": cannot be read"},
      {"loop of links", box / "loop1.ini", "k", "in a loop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileResult r = WriteIniValue(c.path, "s", c.key, "v");
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error().find(c.said), std::string::npos) << r.error();
  }
  // A successful write carries an empty error text.
  EXPECT_EQ(WriteIniValue(box / "WIN.INI", "s", "k", "v").error(), "");
}

}  // namespace
}  // namespace zor
