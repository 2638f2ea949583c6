/*
 * Checks the font catalogue of TDatabase by writing raw FONTLIST.IDX bytes into a sandbox folder,
 * calling the class, and comparing its answers and the files it leaves with hand-built 60-byte
 * records. A record's position in FONTLIST.IDX is the font number that look-ups return, so new
 * records go at the end and earlier numbers stay put. FONTLIST.ALL holds the same records in key
 * order for FindSortedEntry. It comes from an appending look-up or a rebuild, so the tests of the
 * sorted file fill their catalogue through FindFontEntry first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/errors.h"
#include "engine/database/database.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// A catalogue line written out by hand, so these tests do not lean on the
// encoder they check.
std::string Line(const std::string& name, char style, const std::string& code, const std::string& number) {
  // The columns are 49 bytes of name, 1 of style, 3 of code, 5 of right-aligned number and CR LF,
  // 60 in all. resize pads a short name with blanks and cuts a long one, so the later columns
  // never shift.
  std::string s = name;
  s.resize(49, ' ');
  s += style;
  std::string c = code;
  c.resize(3, ' ');
  s += c;
  // The number may have at most five characters, because the subtraction is unsigned and would
  // wrap for a longer one. "42" gets three blanks in front.
  s += std::string(5 - number.size(), ' ') + number;
  s += "\r\n";
  return s;
}
// Gives the bytes expected on disk for an entry that was passed to the database, so a test can
// compare the file with the entry itself.
std::string Line(const TFontEntry& e) { return Line(e.Name, e.Style, e.Code, std::to_string(e.PictureNumber)); }

std::vector<std::string> Records(const std::string& bytes) {
  std::vector<std::string> out;
  // A tail shorter than 60 bytes is dropped: 130 bytes give the records at 0 and 60, since 120 +
  // 60 is past the end.
  for (std::size_t i = 0; i + 60 <= bytes.size(); i += 60) out.push_back(bytes.substr(i, 60));
  return out;
}

// ---- Counting --------------------------------------------------------------

class FontCountTest : public ::testing::TestWithParam<std::pair<std::size_t, std::int32_t>> {};

TEST_P(FontCountTest, WholeRecordsOnly) {
  test::Sandbox box;
  box.writeFile("FONTLIST.IDX", std::string(GetParam().first, 'x'));
  // The content is nothing but 'x', so the count has to come from the file size, divided by 60 and
  // rounded down: 179 bytes hold 2 records.
  EXPECT_EQ(TDatabase(box.str()).FontCount(), GetParam().second);
}

// The sizes lie on and next to record boundaries, where a count that rounds up or is off by one
// would show.
INSTANTIATE_TEST_SUITE_P(Sizes, FontCountTest,
                         ::testing::Values(std::pair<std::size_t, std::int32_t>{0, 0}, std::pair{59u, 0},
                                           std::pair{60u, 1}, std::pair{61u, 1}, std::pair{179u, 2},
                                           std::pair{180u, 3}));

TEST(FontCountMissing, NoCatalogueIsEmpty) {
  test::Sandbox box;
  EXPECT_EQ(TDatabase(box.str()).FontCount(), 0);
  // Here the data directory itself does not exist, which also counts as 0 instead of throwing.
  EXPECT_EQ(TDatabase((box / "nowhere").string()).FontCount(), 0);
  // A folder of the catalogue's name is no catalogue.
  fs::create_directory(box / "FONTLIST.IDX");
  EXPECT_EQ(TDatabase(box.str()).FontCount(), 0);
}

TEST(DataDirectory, TrailingSeparatorAdded) {
  test::Sandbox box;
  TDatabase db(box.path().string());
  // box.str() ends in the separator, as the file names below are joined straight onto it. The
  // database has to store its directory in the same form or those names would run together.
  EXPECT_EQ(db.DataDirectory(), box.str());
  EXPECT_EQ(db.CatalogueFileName(), box.str() + "FONTLIST.IDX");
  EXPECT_EQ(db.SortedCatalogueFileName(), box.str() + "FONTLIST.ALL");
  // A directory that already ends in a separator must not get a second one.
  db.SetDataDirectory(box.str());
  EXPECT_EQ(db.DataDirectory(), box.str());
}

// ---- Reading records -------------------------------------------------------

TEST(ReadFontEntryTest, RecordsByNumberAndDamageNamed) {
  test::Sandbox box;
  std::string bytes;
  // The picture number is ten times the record number, so returning one for the other would show:
  // record 11 holds 110.
  for (int i = 0; i < 12; ++i) bytes += Line("Font " + std::to_string(i), ' ', "ADO", std::to_string(i * 10));
  // This becomes record 12. Its number is padded to the five characters "   x1", and the error has
  // to quote that whole field, blanks included.
  bytes += Line("Broken", '1', "LIN", "  x1");
  bytes += "partial record";
  box.writeFile("FONTLIST.IDX", bytes);
  const TDatabase db(box.str());

  // TFontEntry lists name, code, picture number and style, while Line takes style before code. The
  // blanks that pad the name on disk are gone from the entry read back. The damaged record 12 does
  // not disturb reads of other records.
  EXPECT_EQ(db.ReadFontEntry(0), (TFontEntry{"Font 0", "ADO", 0, ' '}));
  EXPECT_EQ(db.ReadFontEntry(11), (TFontEntry{"Font 11", "ADO", 110, ' '}));
  try {
    db.ReadFontEntry(12);
    FAIL() << "damaged record accepted";
  } catch (const ZorError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("FONTLIST.IDX record 12"), std::string::npos) << what;
    EXPECT_NE(what.find("'   x1'"), std::string::npos) << what;
  }
  // Beyond the whole records, and a negative number, read as the empty entry.
  EXPECT_EQ(db.ReadFontEntry(13), EmptyFontEntry());
  EXPECT_EQ(db.ReadFontEntry(-1), EmptyFontEntry());
  EXPECT_EQ(TDatabase((box / "missing").string()).ReadFontEntry(0), EmptyFontEntry());
}

// ---- Finding entries -------------------------------------------------------

class FindFontEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The seven records get numbers 0 to 6 in this order, and the cases below expect these
    // positions, not the picture numbers: Times New Roman is record 3 with picture number 4.
    catalogue_ = Line("Garamond", ' ', "ADO", "1") + Line("Garamond", '2', "ADO", "2") +
                 Line("Garamond", ' ', "LIN", "3") + Line("Times New Roman", ' ', "MON", "4") +
                 Line("Garamond", ' ', "ADO", "9") +  // same identity again: the first one counts
                 Line("Short Code", '3', "AB", "5") + Line("Inner  Blanks", '1', "ITC", "6");
    box_.writeFile("FONTLIST.IDX", catalogue_);
  }
  test::Sandbox box_;
  // The bytes as first written, kept so that a test can prove the file unchanged or extended only
  // at its end.
  std::string catalogue_;
};

struct FindCase {
  TFontEntry entry;
  // The record position expected from the look-up, or -1 for no match.
  std::int32_t number;
};

// Adds the parameter through WithParamInterface, since the fixture already derives from
// ::testing::Test and TestWithParam would bring in a second such base. Tests on the plain fixture
// still run once, without a parameter.
class FindFontEntryCases : public FindFontEntryTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindFontEntryCases, MatchesNameCodeAndStyleWithoutWriting) {
  TDatabase db(box_.str());
  EXPECT_EQ(db.FindFontEntry(GetParam().entry, false), GetParam().number) << GetParam().entry.Name;
  // A look-up without appending leaves everything as it was.
  EXPECT_EQ(box_.readFile("FONTLIST.IDX"), catalogue_);
  EXPECT_FALSE(fs::exists(box_ / "FONTLIST.ALL"));
}

// An entry matches only if name, code and style all agree. "Inner Blanks" with a single blank
// misses record 6 because blanks inside a name count, unlike those at its end.
INSTANTIATE_TEST_SUITE_P(
    Entries, FindFontEntryCases,
    ::testing::Values(FindCase{{"Garamond", "ADO", 0, ' '}, 0}, FindCase{{"Garamond", "ADO", 0, '2'}, 1},
                      FindCase{{"Garamond", "LIN", 0, ' '}, 2}, FindCase{{"Times New Roman", "MON", 0, ' '}, 3},
                      // Trailing blanks of the entry's name do not count; the picture number is no part of identity.
                      FindCase{{"Garamond    ", "ADO", 777, ' '}, 0},
                      // Case matters in names.
                      FindCase{{"garamond", "ADO", 0, ' '}, -1}, FindCase{{"Garamond", "ADO", 0, '1'}, -1},
                      FindCase{{"Garamond", "MON", 0, ' '}, -1}, FindCase{{"Inner Blanks", "ITC", 0, '1'}, -1},
                      FindCase{{"Inner  Blanks", "ITC", 0, '1'}, 6},
                      // A code shorter than three is stored padded and found again.
                      FindCase{{"Short Code", "AB", 0, '3'}, 5}, FindCase{{"Short Code", "AB ", 0, '3'}, 5}));

TEST_F(FindFontEntryTest, AppendAddsRecordAndKeepsSortedCatalogueInStep) {
  TDatabase db(box_.str());
  const TFontEntry added{"Garamond", "ADO", 10, '1'};
  // This differs from record 0 in style and picture number. The style alone makes it a new font,
  // and with seven records present it gets number 7.
  EXPECT_EQ(db.FindFontEntry(added, true), 7);
  const std::string after = box_.readFile("FONTLIST.IDX");
  // The old bytes must come first and unchanged, or font numbers handed out earlier would point at
  // other records.
  EXPECT_EQ(after, catalogue_ + Line(added));
  EXPECT_EQ(db.FontCount(), 8);
  EXPECT_EQ(db.ReadFontEntry(7), added);
  // Found now, and not appended twice.
  EXPECT_EQ(db.FindFontEntry(added, true), 7);
  EXPECT_EQ(db.FindFontEntry(added, false), 7);
  EXPECT_EQ(box_.readFile("FONTLIST.IDX"), after);
  // The sorted file has to grow with the main one: seven records before and the new one make
  // eight.
  EXPECT_EQ(Records(box_.readFile("FONTLIST.ALL")).size(), 8u);
}

TEST_F(FindFontEntryTest, ExistingEntryWithAppendRepairsMissingSortedCatalogue) {
  TDatabase db(box_.str());
  // SetUp writes only FONTLIST.IDX, so no sorted file exists yet. The match at 2 adds nothing to
  // the main catalogue, but a call with true still has to create the sorted one.
  EXPECT_EQ(db.FindFontEntry({"Garamond", "LIN", 0, ' '}, true), 2);
  EXPECT_EQ(box_.readFile("FONTLIST.IDX"), catalogue_);
  EXPECT_EQ(Records(box_.readFile("FONTLIST.ALL")).size(), 7u);
}

TEST(FindFontEntryAppend, CreatesMissingCatalogue) {
  test::Sandbox box;
  TDatabase db(box.str());
  const TFontEntry e{"Univers", "LIN", 4, '2'};
  // A look-up without append reports -1 and must not create the file as a side effect.
  EXPECT_EQ(db.FindFontEntry(e, false), -1);
  EXPECT_FALSE(fs::exists(box / "FONTLIST.IDX"));
  EXPECT_EQ(db.FindFontEntry(e, true), 0);
  EXPECT_EQ(box.readFile("FONTLIST.IDX"), Line(e));
  // With a single record there is nothing to order, so both files hold the same bytes.
  EXPECT_EQ(box.readFile("FONTLIST.ALL"), Line(e));
  // Only the style differs from record 0, which is enough for a second record.
  EXPECT_EQ(db.FindFontEntry({"Univers", "LIN", 4, ' '}, true), 1);
}

TEST(FindFontEntryAppend, EmptyCatalogueGetsRecordZero) {
  test::Sandbox box;
  box.writeFile("FONTLIST.IDX", "");
  TDatabase db(box.str());
  // With no whole record in the file, the first append takes number 0.
  EXPECT_EQ(db.FindFontEntry({"Futura", "BAU", 1, ' '}, true), 0);
  EXPECT_EQ(db.FontCount(), 1);
}

TEST(FindFontEntryAppend, PartialTrailingRecordIsReplacedByTheNewOne) {
  test::Sandbox box;
  const std::string whole = Line("One", ' ', "ADO", "1") + Line("Two", ' ', "ADO", "2");
  // The tail after the two whole records is not counted. The new record has to start at byte 120,
  // over the tail: written behind it, it would sit off the 60-byte grid and could not be read by
  // number.
  box.writeFile("FONTLIST.IDX", whole + "Three                  (cut off");
  TDatabase db(box.str());
  EXPECT_EQ(db.FontCount(), 2);
  const TFontEntry e{"Three", "ADO", 3, ' '};
  EXPECT_EQ(db.FindFontEntry(e, true), 2);
  EXPECT_EQ(box.readFile("FONTLIST.IDX"), whole + Line(e));
}

TEST(FindFontEntryAppend, DamagedRecordStopsTheLookUpWithoutWriting) {
  test::Sandbox box;
  const std::string bytes = Line("One", ' ', "ADO", "1") + Line("Bad", ' ', "ADO", "1x");
  box.writeFile("FONTLIST.IDX", bytes);
  TDatabase db(box.str());
  // Found before the damage: fine.
  EXPECT_EQ(db.FindFontEntry({"One", "ADO", 0, ' '}, true), 0);
  // On the way to "Other" the search meets record 1 and throws. Answering "not found" instead
  // would lead to an append although one record could not be compared.
  EXPECT_THROW(db.FindFontEntry({"Other", "ADO", 0, ' '}, true), ZorError);
  EXPECT_EQ(box.readFile("FONTLIST.IDX"), bytes);
}

TEST(FindFontEntryAppend, NameTooLongForTheRecordIsFoundAgain) {
  test::Sandbox box;
  TDatabase db(box.str());
  const TFontEntry longName{std::string(60, 'L'), "ADO", 1, ' '};
  // The name is cut to 49 characters on disk. The second look-up has to compare with the cut name,
  // or it would find no match and append the same font again.
  EXPECT_EQ(db.FindFontEntry(longName, true), 0);
  EXPECT_EQ(db.FindFontEntry(longName, true), 0);
  EXPECT_EQ(db.FontCount(), 1);
  EXPECT_EQ(db.ReadFontEntry(0).Name, std::string(49, 'L'));
}

TEST(FindFontEntryAppend, MoreThan32767FontsNeitherWrapNorGetLost) {
  test::Sandbox box;
  // More than 32767, the largest signed 16-bit value, so a record number held in 16 bits would go
  // wrong.
  constexpr int kFonts = 40000;
  std::string bytes;
  bytes.reserve(kFonts * 60);
  // Picture numbers start again at 0 after 32767, while names stay unique and tell which record
  // was read.
  for (int i = 0; i < kFonts; ++i) bytes += Line("F" + std::to_string(i), ' ', "PRI", std::to_string(i % 32768));
  box.writeFile("FONTLIST.IDX", bytes);
  TDatabase db(box.str());
  EXPECT_EQ(db.FontCount(), kFonts);
  EXPECT_EQ(db.FindFontEntry({"F39999", "PRI", 0, ' '}, false), 39999);
  // The first record number that no longer fits a signed 16-bit integer.
  EXPECT_EQ(db.FindFontEntry({"F32768", "PRI", 0, ' '}, false), 32768);
  EXPECT_EQ(db.FindFontEntry({"New", "PRI", 5, ' '}, true), kFonts);
  EXPECT_EQ(db.ReadFontEntry(kFonts), (TFontEntry{"New", "PRI", 5, ' '}));
  EXPECT_EQ(db.ReadFontEntry(39000).Name, "F39000");
  EXPECT_EQ(Records(box.readFile("FONTLIST.ALL")).size(), static_cast<std::size_t>(kFonts + 1));
  // The entry asked for carries picture number 0, so the 6232 expected below (39000 - 32768) can
  // only come from the stored record.
  const auto found = db.FindSortedEntry({"F39000", "PRI", 0, ' '});
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->PictureNumber, 39000 % 32768);
}

// ---- The sorted catalogue ------------------------------------------------------

class SortedCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each append also brings FONTLIST.ALL up to date, so the sorted file is complete before a
    // test body starts.
    for (const auto& e : entries_) ASSERT_GE(db_.FindFontEntry(e, true), 0);
  }
  test::Sandbox box_;
  // Must stay below box_: members are initialised in order of declaration, and the path comes from
  // the sandbox.
  TDatabase db_{box_.str()};
  // Appended in this order (picture number = append position).
  const std::vector<TFontEntry> entries_ = {
      {"Times", "MON", 0, ' '},       {"arial", "ADO", 1, '1'}, {"Arial", "ADO", 2, ' '},
      {"ARIAL", "ADO", 3, '1'},  // same key as record 1 without regard to case
      {"Arial", "ADO", 4, '2'},       {"Arial", "ADB", 5, ' '}, {"Arial Black", "ADO", 6, ' '},
      {"_under", "ADO", 7, ' '}};
};

TEST_F(SortedCatalogueTest, RecordsInKeyOrderStableForEqualKeys) {
  // Regular ADB, regular ADO, italic, bold (in append order), then the longer
  // name, then "Times", and "_" after all letters.
  const std::vector<int> expected = {5, 2, 4, 1, 3, 6, 0, 7};
  // Style '2' sorts before '1', so styles do not follow character order. "_" after the letters
  // fits names compared in upper case: it is 0x5F in ASCII, above 'Z' but below 'a'. Records 1 and
  // 3 have equal keys and keep their append order.
  const auto sorted = Records(box_.readFile("FONTLIST.ALL"));
  ASSERT_EQ(sorted.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Compares the raw bytes first, then the same record through ReadSortedEntry, so layout and
    // decoding are both checked at each position.
    EXPECT_EQ(sorted[i], Line(entries_[expected[i]])) << "position " << i;
    EXPECT_EQ(db_.ReadSortedEntry(static_cast<std::int32_t>(i)), entries_[expected[i]]);
  }
}

TEST_F(SortedCatalogueTest, BinarySearchFindsEveryEntry) {
  for (const auto& e : entries_) {
    if (e.PictureNumber == 3) continue;  // shares its key with number 1
    // The picture number is no part of the key and is passed as 0. Equality with e below shows
    // that the stored record came back, not the one asked for.
    const auto found = db_.FindSortedEntry({e.Name, e.Code, 0, e.Style});
    ASSERT_TRUE(found.has_value()) << e.Name;
    EXPECT_EQ(*found, e);
  }
  // Without regard to case, and the first of equal keys.
  const auto bold = db_.FindSortedEntry({"ARIAL", "ado", 0, '1'});
  ASSERT_TRUE(bold.has_value());
  EXPECT_EQ(bold->PictureNumber, 1);
  EXPECT_EQ(db_.FindSortedEntry({"ARIAL BLACK", "ADO", 0, ' '})->PictureNumber, 6);
  EXPECT_FALSE(db_.FindSortedEntry({"Arial", "ADO", 0, '3'}).has_value());
  // "Zapf" would lie between "Times" and "_under", so the search has to end in a gap between
  // records without taking a neighbour for a match.
  EXPECT_FALSE(db_.FindSortedEntry({"Zapf", "ADO", 0, ' '}).has_value());
  EXPECT_FALSE(db_.FindSortedEntry({"", "ADO", 0, ' '}).has_value());
}

TEST_F(SortedCatalogueTest, ShortSortedFileIsSearchedOnlyWhereItHasRecords) {
  const std::string all = box_.readFile("FONTLIST.ALL");
  // 200 bytes are three whole records and a piece of a fourth, while FONTLIST.IDX still counts
  // eight. The search range must respect the sorted file's own length too, or it would probe
  // records that are not there.
  box_.writeFile("FONTLIST.ALL", all.substr(0, 3 * 60 + 20));
  // The first three sorted records remain findable; the rest are simply absent.
  EXPECT_EQ(db_.FindSortedEntry({"Arial", "ADB", 0, ' '})->PictureNumber, 5);
  EXPECT_EQ(db_.FindSortedEntry({"Arial", "ADO", 0, '2'})->PictureNumber, 4);
  EXPECT_FALSE(db_.FindSortedEntry({"Times", "MON", 0, ' '}).has_value());
  EXPECT_FALSE(db_.FindSortedEntry({"_under", "ADO", 0, ' '}).has_value());
  EXPECT_EQ(db_.ReadSortedEntry(5), EmptyFontEntry());
  std::filesystem::remove(box_ / "FONTLIST.ALL");
  // Without a sorted file the answer is "not found", not an exception.
  EXPECT_FALSE(db_.FindSortedEntry({"Arial", "ADB", 0, ' '}).has_value());
}

TEST_F(SortedCatalogueTest, CountComesFromTheMainCatalogue) {
  // More sorted records than catalogue records: only the first FontCount() are searched.
  const std::string idx = box_.readFile("FONTLIST.IDX");
  // FontCount() is now 2, so only sorted positions 0 and 1 are searched: regular Arial with ADB,
  // then with ADO. "_under" is still in the file at position 7 but out of range.
  box_.writeFile("FONTLIST.IDX", idx.substr(0, 2 * 60));
  EXPECT_TRUE(db_.FindSortedEntry({"Arial", "ADO", 0, ' '}).has_value());
  EXPECT_FALSE(db_.FindSortedEntry({"_under", "ADO", 0, ' '}).has_value());
}

TEST(RebuildSortedCatalogueTest, MatchesCatalogueAndFailsWithoutOne) {
  test::Sandbox box;
  TDatabase db(box.str());
  // A FileResult is true on success and otherwise carries a message, so a missing catalogue is
  // reported here without an exception.
  const FileResult none = db.RebuildSortedCatalogue();
  EXPECT_FALSE(none);
  EXPECT_NE(none.error().find("FONTLIST.IDX"), std::string::npos) << none.error();
  // The two records are stored out of order, and the four bytes of "junk" make no whole record.
  // The rebuild has to put "A" before "b" and leave the tail out.
  box.writeFile("FONTLIST.IDX", Line("b", ' ', "ADO", "1") + Line("A", ' ', "ADO", "2") + "junk");
  ASSERT_TRUE(db.RebuildSortedCatalogue());
  EXPECT_EQ(box.readFile("FONTLIST.ALL"), Line("A", ' ', "ADO", "2") + Line("b", ' ', "ADO", "1"));
}

}  // namespace
}  // namespace zor
