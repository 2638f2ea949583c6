// Writing a whole font's records and a batch of catalogue entries at once
// must leave exactly the files that the one-at-a-time operations leave.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/errors.h"
#include "engine/database/database.h"
#include "engine/core/char_index.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;
using FontRecords = std::array<PatternRecord, kCharCount>;

// Every file below the sandbox, by relative path.
std::map<std::string, std::string> Tree(const test::Sandbox& box) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(box.path())) {
    // Relative paths let trees from different sandboxes be compared, and folders are listed too,
    // so a missing or extra one counts as a difference.
    const std::string rel = fs::relative(e.path(), box.path()).string();
    files[rel] = e.is_regular_file() ? box.readFile(rel) : std::string("<dir>");
  }
  return files;
}

// Distinct bytes per font and character, so a record in the wrong place shows.
FontRecords RecordsOf(int font) {
  FontRecords records;
  for (int ch = 0; ch < kCharCount; ++ch)
    for (int i = 0; i < kPatternRecordSize; ++i)
      records[std::size_t(ch)][std::size_t(i)] = std::uint8_t(font * 31 + ch * 7 + i);
  return records;
}

// Layouts of pattern folders met in practice: made by the program, by hand
// with other spellings, with damage.
struct FolderCase {
  const char* name;
  std::function<void(const test::Sandbox&)> make;
};

const FolderCase kFolders[] = {
    {"created", [](const test::Sandbox& box) {
       TDatabaseHandles h;
       h.SetDatabaseDirectory(0, box.str());
       h.CreateDatabase(0);
     }},
    {"missing folder", [](const test::Sandbox&) {}},
    {"other spellings", [](const test::Sandbox& box) {
       // Folder and file names differ in case from the DTA/c5 form, so the existing files must be
       // found and not doubled under a second spelling. C7 next to c7 needs a file system that
       // tells the two apart.
       box.writeFile("dta/C5", std::string(256, 'x'));
       box.writeFile("dta/C7", "");
       box.writeFile("dta/c7", std::string(100, 'y'));  // the exact name wins
       box.writeFile("dta/C12", "");
       box.writeFile("dta/c012", "not the file of character 12");
       box.writeFile("dta/a3", "values form, not touched");
       box.writeFile("dta/C61x", "no pattern file");
     }},
    {"damaged lengths", [](const test::Sandbox& box) {
       box.writeFile("DTA/c0", std::string(300, 'p'));  // a partial trailing record
       box.writeFile("DTA/c1", std::string(256 * 6, 'q'));
       box.writeFile("DTA/c2", std::string(17, 'r'));
     }},
};

class WriteFontRecordsTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(WriteFontRecordsTest, LeavesTheFilesOfOneRecordAtATime) {
  for (const PatternForm form : {PatternForm::Counts, PatternForm::Values}) {
    // Each form starts from three fresh sandboxes with the same layout, one for each way of
    // writing.
    test::Sandbox single, batch, writer;
    for (const test::Sandbox* box : {&single, &batch, &writer}) GetParam().make(*box);
    TDatabase one(single.str()), all(batch.str()), many(writer.str());
    // This writer lives through all the fonts below, so whatever it keeps between calls must stay
    // right when the font number jumps back and forth.
    TPatternRecordWriter kept(many, form);
    // In, past and before the end of the files.
    for (int font : {0, 4, 2, 4}) {
      const FontRecords records = RecordsOf(font);
      for (int ch = 0; ch < kCharCount; ++ch)
        ASSERT_TRUE(one.WritePatternRecord(records[std::size_t(ch)], font, IndexChar(ch), form));
      // The result is the number of characters written, so kCharCount means that none failed.
      EXPECT_EQ(all.WriteFontRecords(records, font, form), kCharCount);
      EXPECT_EQ(kept.Write(records, font), kCharCount);
    }
    // The writer is still alive at this point, so its records must have reached the files without
    // its destructor having run.
    const auto expected = Tree(single);
    EXPECT_TRUE(Tree(batch) == expected) << GetParam().name << " form " << PatternFormLetter(form);
    EXPECT_TRUE(Tree(writer) == expected) << GetParam().name << " form " << PatternFormLetter(form) << ", one writer";
    // The writer names the files as the database does.
    for (int ch : {0, 5, 7, 12, 61})
      EXPECT_EQ(kept.FileName(ch).substr(writer.str().size()),
                one.PatternFileName(IndexChar(ch), form).substr(single.str().size()))
          << GetParam().name;
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, WriteFontRecordsTest, ::testing::ValuesIn(kFolders),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // Test names may hold only letters, digits and underscores, so "missing
                           // folder" becomes "missing_folder".
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });

TEST(WriteFontRecordsFailure, StopsAtTheFirstFileThatCannotBeWritten) {
  test::Sandbox box;
  fs::create_directories(box / "DTA/c7");  // a folder where a pattern file belongs
  TDatabase db(box.str());
  const FontRecords records = RecordsOf(1);
  // Characters are written in order, so the count returned is also the index of the one that
  // failed: 0 to 6 were written and 7 was not.
  EXPECT_EQ(db.WriteFontRecords(records, 0, PatternForm::Counts), 7);
  for (int ch = 0; ch < 7; ++ch) {
    const std::string bytes = box.readFile("DTA/c" + std::to_string(ch));
    EXPECT_EQ(bytes, std::string(records[std::size_t(ch)].begin(), records[std::size_t(ch)].end())) << ch;
  }
  // The character after the failure must not have been tried.
  EXPECT_FALSE(fs::exists(box / "DTA/c8"));
  // A negative font number writes nothing.
  EXPECT_EQ(db.WriteFontRecords(records, -1, PatternForm::Counts), 0);
}

// ---------------------------------------------------------------------------

TEST(AppendFontEntriesTest, SameCatalogueAsAppendingOneByOne) {
  const std::vector<TFontEntry> before = {{"Garamond", "ADO", 1, ' '}, {"Times", "MON", 2, '1'}};
  const std::vector<TFontEntry> batch = {
      {"Univers", "LIN", 3, '2'},
      {"Garamond   ", "ADO", 9, ' '},  // catalogued already, trailing blanks aside
      {"Aster", "AB", 4, ' '},         // short code, stored padded
      {"Univers", "LIN", 5, '2'},      // again within the batch
      {std::string(60, 'N'), "PRI", 6, '3'},  // cut to 49
      {"Aster", "AB ", 7, '1'},
  };
  test::Sandbox oneByOne, together;
  TDatabase a(oneByOne.str()), b(together.str());
  for (const TFontEntry& e : before) {
    a.FindFontEntry(e, true);
    b.FindFontEntry(e, true);
  }
  // The one-by-one results serve as the reference for both the returned record numbers and the
  // files.
  std::vector<std::int32_t> expected;
  for (const TFontEntry& e : batch) expected.push_back(a.FindFontEntry(e, true));
  EXPECT_EQ(b.AppendFontEntries(batch), expected);
  // Garamond and Times hold records 0 and 1. Univers becomes 2, Garamond matches 0, Aster becomes
  // 3, the second Univers matches 2, the long name becomes 4, and the last Aster gets 5 because
  // its style mark differs. The picture number plays no part in matching: Garamond with 9 still
  // finds the record with 1.
  EXPECT_EQ(expected, (std::vector<std::int32_t>{2, 0, 3, 2, 4, 5}));
  EXPECT_EQ(together.readFile("FONTLIST.IDX"), oneByOne.readFile("FONTLIST.IDX"));
  EXPECT_EQ(together.readFile("FONTLIST.ALL"), oneByOne.readFile("FONTLIST.ALL"));
  EXPECT_EQ(b.SortedRecordCount(), b.FontCount());

  // All known: nothing is written, and a sorted catalogue out of step is healed.
  fs::remove(together / "FONTLIST.ALL");
  const std::string idx = together.readFile("FONTLIST.IDX");
  // Both entries are known, so their numbers come back in the order asked, and the sorted file
  // removed above must be there again afterwards.
  EXPECT_EQ(b.AppendFontEntries({batch[2], batch[0]}), (std::vector<std::int32_t>{3, 2}));
  EXPECT_EQ(together.readFile("FONTLIST.IDX"), idx);
  EXPECT_EQ(together.readFile("FONTLIST.ALL"), oneByOne.readFile("FONTLIST.ALL"));
  EXPECT_TRUE(b.AppendFontEntries({}).empty());
}

TEST(AppendFontEntriesTest, DamagedRecordBeforeAMatchStopsTheBatch) {
  test::Sandbox box;
  TDatabase db(box.str());
  db.FindFontEntry({"Garamond", "ADO", 1, ' '}, true);
  std::string idx = box.readFile("FONTLIST.IDX");
  // Five bytes replace five, so the record keeps its length and only the number field is spoilt.
  idx.replace(53, 5, "  x1x");  // picture number no integer
  box.writeFile("FONTLIST.IDX", idx);
  // Times is not in the catalogue, so the search for it has to pass the damaged record. It throws
  // there, before anything is appended.
  EXPECT_THROW(db.AppendFontEntries({{"Times", "MON", 2, ' '}}), ZorError);
  EXPECT_EQ(box.readFile("FONTLIST.IDX"), idx);
  EXPECT_THROW(db.ReadFontEntries(), ZorError);
}

TEST(ReadFontEntriesTest, EveryWholeRecordInOrder) {
  test::Sandbox box;
  TDatabase db(box.str());
  EXPECT_TRUE(db.ReadFontEntries().empty());
  // The names run from Font 4 down to Font 0, so record order is the reverse of alphabetical order
  // and a sorted result would be noticed.
  for (int i = 0; i < 5; ++i) db.FindFontEntry({"Font " + std::to_string(4 - i), "PRI", i, ' '}, true);
  // The seven extra bytes are too few for a record and must be left out of the result.
  box.writeFile("FONTLIST.IDX", box.readFile("FONTLIST.IDX") + "partial");
  const std::vector<TFontEntry> all = db.ReadFontEntries();
  ASSERT_EQ(all.size(), 5u);
  for (int n = 0; n < 5; ++n) EXPECT_EQ(all[std::size_t(n)], db.ReadFontEntry(n)) << n;
}

}  // namespace
}  // namespace zor
