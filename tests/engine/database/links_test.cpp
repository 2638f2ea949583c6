// A database whose files are symbolic links to a user's files must not lead
// a write out of itself: every writer refuses the link, naming it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/bmp_file.h"
#include "engine/core/errors.h"
#include "engine/database/database.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrecious = "the user's own text";

// Each test starts from a complete database in db/ with the files to protect beside it in
// outside/. SetUp creates the database first, while its files are ordinary; the tests then swap
// single files or folders for links.
class LinkedDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.writeFile("outside/victim", kPrecious);
    fs::create_directories(box_ / "outside/folder");
    fs::create_directories(box_ / "db");
    TDatabaseHandles h;
    h.SetDatabaseDirectory(0, dir());
    ASSERT_TRUE(h.CreateDatabase(0));
    db_.SetDataDirectory(dir());
  }
  std::string dir() const { return box_.str() + "db/"; }
  // Replaces rel (inside the database) by a link to the victim file.
  void LinkToVictim(const std::string& rel) {
    // remove_all deletes a link itself, not its target, and clears the name, since create_symlink
    // fails when the name exists.
    fs::remove_all(box_ / ("db/" + rel));
    fs::create_directories((box_ / ("db/" + rel)).parent_path());
    fs::create_symlink(box_ / "outside/victim", box_ / ("db/" + rel));
  }
  // Checks both targets: the victim's content for writes through a file link, and the empty folder
  // for files created through a folder link or a dangling one.
  void ExpectVictimUnchanged() {
    EXPECT_EQ(box_.readFile("outside/victim"), kPrecious);
    EXPECT_TRUE(fs::is_empty(box_ / "outside/folder"));
  }
  static void ExpectNamesLink(const std::string& message, const std::string& rel) {
    EXPECT_NE(message.find(rel), std::string::npos) << message;
    EXPECT_NE(message.find("symbolic link"), std::string::npos) << message;
  }

  test::Sandbox box_;
  TDatabase db_;
};

std::array<PatternRecord, kCharCount> SomeRecords() {
  std::array<PatternRecord, kCharCount> records{};
  for (auto& r : records) r.fill(7);
  return records;
}

TEST_F(LinkedDatabaseTest, PatternFileLinkedOutsideIsNotWritten) {
  LinkToVictim("DTA/c5");
  TPatternRecordWriter writer(db_, PatternForm::Counts);
  // Write returns the index of the character whose file was refused, here 5 for DTA/c5.
  EXPECT_EQ(writer.Write(SomeRecords(), 0), 5);
  ExpectNamesLink(writer.LastError(), "DTA/c5");
  EXPECT_NE(writer.LastError().find("outside/victim"), std::string::npos) << writer.LastError();
  EXPECT_FALSE(db_.WritePatternRecord(SomeRecords()[5], 3, IndexChar(5), PatternForm::Counts));
  EXPECT_EQ(db_.WriteFontRecords(SomeRecords(), 1, PatternForm::Counts), 5);
  ExpectVictimUnchanged();
  // The link must survive too: replacing it with a regular file would protect the victim but drop
  // the user's link.
  EXPECT_TRUE(fs::is_symlink(box_ / "db/DTA/c5"));
}

TEST_F(LinkedDatabaseTest, LinkedPatternFolderIsNotWritten) {
  fs::remove_all(box_ / "db/DTA");
  fs::create_directory_symlink(box_ / "outside/folder", box_ / "db/DTA");
  TPatternRecordWriter writer(db_, PatternForm::Counts);
  // With the whole folder linked, the first character already fails, hence index 0.
  EXPECT_EQ(writer.Write(SomeRecords(), 0), 0);
  ExpectNamesLink(writer.LastError(), "db/DTA");
  EXPECT_FALSE(db_.WritePatternRecord(SomeRecords()[0], 0, 'A', PatternForm::Counts));
  ExpectVictimUnchanged();
}

TEST_F(LinkedDatabaseTest, LinkedCatalogueFilesAreNotWritten) {
  LinkToVictim("FONTLIST.IDX");
  try {
    db_.AppendFontEntries({{"Garamond", "ADO", 1, ' '}});
    ADD_FAILURE() << "appended through a link";
  } catch (const ZorError& e) {
    ExpectNamesLink(e.what(), "FONTLIST.IDX");
  }
  ExpectVictimUnchanged();

  // Puts an ordinary catalogue back, so the failures below can come only from the link at
  // FONTLIST.ALL.
  fs::remove(box_ / "db/FONTLIST.IDX");
  box_.writeFile("db/FONTLIST.IDX", "");
  LinkToVictim("FONTLIST.ALL");
  // This call reports the link in its result, whereas AppendFontEntries and FindFontEntry throw
  // ZorError.
  const FileResult sorted = db_.RebuildSortedCatalogue();
  EXPECT_FALSE(sorted);
  ExpectNamesLink(sorted.error(), "FONTLIST.ALL");
  EXPECT_THROW(db_.FindFontEntry({"Garamond", "ADO", 1, ' '}, true), ZorError);
  ExpectVictimUnchanged();
  EXPECT_TRUE(fs::is_symlink(box_ / "db/FONTLIST.ALL"));
}

TEST_F(LinkedDatabaseTest, LinkedPictureIsNotReplaced) {
  const std::string picture = db_.PictureFileName({"Garamond", "ADO", 1, ' '});
  // LinkToVictim takes a path inside the database, so the directory prefix is cut off.
  LinkToVictim(picture.substr(dir().size()));
  try {
    WriteMonoBmp(db_.PictureFileName({"Garamond", "ADO", 1, ' '}), MonoBitmap(8, 8));
    ADD_FAILURE() << "replaced a link";
  } catch (const ZorError& e) {
    ExpectNamesLink(e.what(), "ADO00001.BMP");
  }
  ExpectVictimUnchanged();
}

TEST_F(LinkedDatabaseTest, CreatingADatabaseMakesNoFileAtALinksFarEnd) {
  fs::remove(box_ / "db/DTA/c9");
  // The link's target does not exist, so an existence test that follows links calls c9 missing,
  // and creating it through the link would leave a new file in outside/folder.
  fs::create_symlink(box_ / "outside/folder/new", box_ / "db/DTA/c9");
  TDatabaseHandles h;
  h.SetDatabaseDirectory(0, dir());
  EXPECT_TRUE(h.CreateDatabase(0));
  ExpectVictimUnchanged();
}

TEST_F(LinkedDatabaseTest, TheCheckBeforeAWriteNamesTheFirstLink) {
  EXPECT_EQ(FirstLinkedDatabaseFile(db_), "");
  EXPECT_NO_THROW(RequireNoLinkedDatabaseFiles(db_));
  // The database folder itself may be reached through a link.
  fs::create_directory_symlink(box_ / "db", box_ / "via");
  EXPECT_EQ(FirstLinkedDatabaseFile(TDatabase(box_.str() + "via")), "");

  // The names cover the sorted catalogue, a pattern file of either form, DTA/A3 being in another
  // case, a picture folder and a single picture. A fresh database per name keeps one link from
  // hiding the next.
  for (const char* rel : {"FONTLIST.ALL", "DTA/c61", "DTA/A3", "PICT/ADO", "PICT/ADO/ADO00001.BMP"}) {
    SCOPED_TRACE(rel);
    test::Sandbox other;
    TDatabaseHandles h;
    h.SetDatabaseDirectory(0, other.str());
    ASSERT_TRUE(h.CreateDatabase(0));
    fs::create_directories(other / "PICT/ADO");
    other.writeFile("PICT/ADO/ADO00002.BMP", "BM");
    fs::remove_all(other / rel);
    fs::create_symlink(box_ / "outside/victim", other / rel);
    const TDatabase db(other.str());
    ExpectNamesLink(FirstLinkedDatabaseFile(db), rel);
    EXPECT_THROW(RequireNoLinkedDatabaseFiles(db), ZorError);
  }
}

}  // namespace
}  // namespace zor
