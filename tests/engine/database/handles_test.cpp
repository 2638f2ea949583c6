/*
 * Checks that database directories addressed by a small handle number are created, opened, read,
 * switched and closed as expected, and that plain reads leave the disk untouched. Tests build a
 * directory in a sandbox, point a handle at it with SetDatabaseDirectory and compare what the
 * handle reports with the files on disk. Some tests also use TDatabase on the same directory,
 * which shows that both routes see the same files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "engine/database/database.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Builds one catalogue record of 60 bytes: 49 for the name, 1 for the style, 3 for the code, 5 for
// the right-aligned number and 2 for CR LF. Longer names and codes are cut by resize. The number
// must have at most 5 characters, because 5 - number.size() is unsigned and would wrap to a huge
// length.
std::string Line(const std::string& name, char style, const std::string& code, const std::string& number) {
  std::string s = name;
  s.resize(49, ' ');
  s += style;
  std::string c = code;
  c.resize(3, ' ');
  return s + c + std::string(5 - number.size(), ' ') + number + "\r\n";
}

// Every path below the root with its content ("<dir>" for folders).
std::map<std::string, std::string> Snapshot(const test::Sandbox& box) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::recursive_directory_iterator(box.path())) {
    const std::string rel = fs::relative(e.path(), box.path()).string();
    // Folders get a marker of their own, so a newly created empty folder shows up in a comparison
    // just like a changed file.
    m[rel] = e.is_directory() ? "<dir>" : box.readFile(rel);
  }
  return m;
}

// ---- Creating a database ---------------------------------------------------------

TEST(CreateDatabaseTest, EmptyCatalogueFoldersAndCountsFormFiles) {
  test::Sandbox box;
  TDatabaseHandles h;
  h.SetDatabaseDirectory(2, box.path().string());
  EXPECT_EQ(h.DatabaseDirectory(2), box.str());
  EXPECT_FALSE(h.DatabaseHasCatalogue(2));
  ASSERT_TRUE(h.CreateDatabase(2));
  EXPECT_TRUE(h.DatabaseHasCatalogue(2));

  EXPECT_EQ(fs::file_size(box / "FONTLIST.IDX"), 0u);
  EXPECT_EQ(fs::file_size(box / "FONTLIST.ALL"), 0u);
  for (const char* d : {"DTA", "PICT", "TEXT"}) EXPECT_TRUE(fs::is_directory(box / d)) << d;
  int files = 0;
  for (const auto& e : fs::directory_iterator(box / "DTA")) {
    const std::string name = e.path().filename().string();
    EXPECT_EQ(name[0], 'c') << name;
    EXPECT_EQ(fs::file_size(e.path()), 0u) << name;
    ++files;
  }
  EXPECT_EQ(files, 62);
  for (int ch = 0; ch < 62; ++ch) EXPECT_TRUE(fs::exists(box / ("DTA/c" + std::to_string(ch)))) << ch;

  // What the generator writes afterwards is what readers see.
  TDatabase db(box.str());
  PatternRecord rec{};
  rec[0] = 1;  // one black count in cell 0
  // Q is character 16, counting A as 0, so this record lands in DTA/c16. Cell 0 holds black 1 and
  // white 0 and decodes to 1 / (1 + 0) = 1.
  ASSERT_TRUE(db.WritePatternRecord(rec, 0, 'Q', PatternForm::Counts));
  const PatternFile f = db.OpenPatternFile(16);
  EXPECT_EQ(f.form(), PatternForm::Counts);
  ASSERT_EQ(f.recordCount(), 1u);
  EXPECT_EQ(f.features(0)[0], 1.0f);
}

TEST(CreateDatabaseTest, ExistingContentIsKept) {
  test::Sandbox box;
  const std::string catalogue = Line("Kept", ' ', "ADO", "1");
  box.writeFile("FONTLIST.IDX", catalogue);
  // One whole 256-byte record; CreateDatabase has to fill in the missing files without emptying
  // this one.
  box.writeFile("DTA/c3", std::string(256, '\x01'));
  box.writeFile("Pict/ADO/ADO00001.BMP", "BM");
  TDatabaseHandles h;
  h.SetDatabaseDirectory(1, box.str());
  ASSERT_TRUE(h.CreateDatabase(1));
  EXPECT_EQ(box.readFile("FONTLIST.IDX"), catalogue);
  EXPECT_EQ(box.readFile("DTA/c3"), std::string(256, '\x01'));
  EXPECT_TRUE(fs::exists(box / "FONTLIST.ALL"));
  EXPECT_TRUE(fs::exists(box / "DTA/c61"));
  // The picture folder in another case is the picture folder.
  EXPECT_FALSE(fs::exists(box / "PICT"));
  EXPECT_TRUE(fs::is_directory(box / "TEXT"));
}

TEST(CreateDatabaseTest, NoDirectoryNoDatabase) {
  test::Sandbox box;
  TDatabaseHandles h;
  EXPECT_FALSE(h.CreateDatabase(2));  // cleared handle: no path
  h.SetDatabaseDirectory(2, (box / "missing").string());
  EXPECT_FALSE(h.CreateDatabase(2));
  EXPECT_FALSE(fs::exists(box / "missing"));
  EXPECT_FALSE(h.CreateDatabase(7));
  EXPECT_FALSE(h.CreateDatabase(-1));
}

// ---- Reading through a handle ------------------------------------------------------

class HandleReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three whole records and 4 stray bytes, 184 bytes in all, so the count is 3. The third record
    // has a full-length number field that is no number: it still counts, but reading it yields the
    // empty entry.
    box_.writeFile("FONTLIST.IDX", Line("Alpha", ' ', "ADO", "1") + Line("Beta", '2', "LIN", "2") +
                                       Line("Damaged", ' ', "LIN", "  ?  ") + "tail");
    box_.writeFile("FONTLIST.ALL", "");
    h_.SetDatabaseDirectory(1, box_.str());
  }
  test::Sandbox box_;
  TDatabaseHandles h_;
};

// A damaged record, an index past the end or below zero, a handle without a path and an unknown
// handle number all give EmptyFontEntry(), so a caller cannot tell these cases apart.
TEST_F(HandleReadTest, EntriesCountAndNeverAnException) {
  EXPECT_TRUE(h_.OpenDatabase(1));
  EXPECT_EQ(h_.DatabaseFontCount(1), 3);
  EXPECT_EQ(h_.ReadDatabaseEntry(1, 0), (TFontEntry{"Alpha", "ADO", 1, ' '}));
  EXPECT_EQ(h_.ReadDatabaseEntry(1, 1), (TFontEntry{"Beta", "LIN", 2, '2'}));
  EXPECT_EQ(h_.ReadDatabaseEntry(1, 2), EmptyFontEntry());
  EXPECT_EQ(h_.ReadDatabaseEntry(1, 3), EmptyFontEntry());
  EXPECT_EQ(h_.ReadDatabaseEntry(1, -4), EmptyFontEntry());
  EXPECT_EQ(h_.ReadDatabaseEntry(2, 0), EmptyFontEntry());  // another handle, no path
  EXPECT_EQ(h_.ReadDatabaseEntry(9, 0), EmptyFontEntry());
}

TEST_F(HandleReadTest, CatalogueStaysOpenUntilClosed) {
  ASSERT_TRUE(h_.OpenDatabase(1));
  // Removing the name leaves an already open file readable on POSIX systems. DatabaseHasCatalogue
  // looks at the disk and says no, while ReadDatabaseEntry still uses the open file until
  // CloseDatabase.
  fs::remove(box_ / "FONTLIST.IDX");
  EXPECT_FALSE(h_.DatabaseHasCatalogue(1));
  EXPECT_EQ(h_.ReadDatabaseEntry(1, 1).Name, "Beta");
  h_.CloseDatabase(1);
  EXPECT_EQ(h_.ReadDatabaseEntry(1, 1), EmptyFontEntry());
  EXPECT_EQ(h_.DatabaseFontCount(1), 0);
  EXPECT_FALSE(h_.OpenDatabase(1));
}

TEST_F(HandleReadTest, AppendsThroughTheDatabaseAreSeenByAnOpenHandle) {
  ASSERT_EQ(h_.DatabaseFontCount(1), 3);
  // The damaged record blocks a catalogue look-up; mend it first.
  box_.writeFile("FONTLIST.IDX", Line("Alpha", ' ', "ADO", "1") + Line("Beta", '2', "LIN", "2"));
  TDatabaseHandles fresh;
  fresh.SetDatabaseDirectory(1, box_.str());
  // Counting opens the catalogue without an OpenDatabase call, so fresh holds it open before the
  // append below.
  ASSERT_EQ(fresh.DatabaseFontCount(1), 2);
  TDatabase db(box_.str());
  // With true a missing entry is appended and its index returned: records 0 and 1 exist, so Gamma
  // becomes 2.
  ASSERT_EQ(db.FindFontEntry({"Gamma", "MON", 3, '1'}, true), 2);
  EXPECT_EQ(fresh.DatabaseFontCount(1), 3);
  EXPECT_EQ(fresh.ReadDatabaseEntry(1, 2), (TFontEntry{"Gamma", "MON", 3, '1'}));
}

// Handle 1 is open on the first directory when it is pointed at another; a catalogue kept open
// would still count 3 records instead of 1.
TEST_F(HandleReadTest, NewDirectoryClosesTheOldOne) {
  ASSERT_TRUE(h_.OpenDatabase(1));
  test::Sandbox other;
  other.writeFile("fontlist.idx", Line("Other", '3', "BIT", "9"));
  h_.SetDatabaseDirectory(1, other.str());
  EXPECT_TRUE(h_.DatabaseHasCatalogue(1));
  EXPECT_EQ(h_.DatabaseFontCount(1), 1);
  EXPECT_EQ(h_.ReadDatabaseEntry(1, 0).Name, "Other");
  h_.ClearAll();
  EXPECT_EQ(h_.DatabaseDirectory(1), "");
  EXPECT_FALSE(h_.DatabaseHasCatalogue(1));
  EXPECT_EQ(h_.DatabaseFontCount(1), 0);
}

// ---- Reads write nothing ---------------------------------------------------------

TEST(ReadsWriteNothing, DirectoryWithoutPatternFolder) {
  test::Sandbox box;
  box.writeFile("FONTLIST.IDX", Line("Alpha", ' ', "ADO", "1") + "odd");
  box.writeFile("TEXT/readme", "x");
  const auto before = Snapshot(box);

  TDatabase db(box.str());
  EXPECT_EQ(db.FontCount(), 1);
  EXPECT_EQ(db.ReadFontEntry(0).Name, "Alpha");
  // With false a failed look-up returns -1 and must not append.
  EXPECT_EQ(db.FindFontEntry({"Beta", "ADO", 0, ' '}, false), -1);
  EXPECT_FALSE(db.FindSortedEntry({"Alpha", "ADO", 0, ' '}).has_value());
  for (int ch = 0; ch < 62; ++ch) {
    EXPECT_FALSE(db.OpenPatternFile(ch).isOpen());
    EXPECT_FALSE(db.ReadPattern(0, ch).has_value());
  }
  EXPECT_FALSE(FileExists(db.PictureFileName(db.ReadFontEntry(0))));
  EXPECT_EQ(db.TextPictureFileName("ADO"), "");
  TDatabaseHandles h;
  h.SetDatabaseDirectory(2, box.str());
  EXPECT_TRUE(h.DatabaseHasCatalogue(2));
  EXPECT_EQ(h.DatabaseFontCount(2), 1);
  EXPECT_EQ(h.ReadDatabaseEntry(2, 0).Name, "Alpha");
  h.CloseDatabase(2);

  EXPECT_EQ(Snapshot(box), before);
}

}  // namespace
}  // namespace zor
