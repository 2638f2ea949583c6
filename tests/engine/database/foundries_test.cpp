/*
 * Tests the look-ups between three-character foundry codes and names over a text table and over
 * extra rows from an open database. Table rows from 100 on pack the code in the first three
 * characters and the name after it; rows from 300 on pair a display name with a picture name. The
 * database rows are shared state set through UseDatabaseFoundries, so they count even when a test
 * passes its own table.
 */
#include "engine/database/foundries.h"

#include <gtest/gtest.h>

#include "engine/app/text_table.h"

namespace zor {
namespace {

// A small table of our own: the shipped one is data, not behaviour.
TextTable SampleTable() {
  TextTable t;
  t.Set(100, "ADOAdobe");
  t.Set(101, "LINLinotype");
  t.Set(102, "");  // gaps before the end marker are allowed
  t.Set(103, "XYZAdobe");  // a name that occurs twice
  t.Set(104, "BITBitstream");
  t.Set(105, "---");
  t.Set(106, "ZZZAfter The End");
  t.Set(300, "Adobe;adobe");
  t.Set(301, "Bitstream;bitstrea");
  t.Set(302, "Without Separator");
  t.Set(303, "Two;parts;here");
  t.Set(304, "");
  // Not reached: the empty text at 304 ends the picture names, whereas an empty text among the
  // codes is skipped.
  t.Set(305, "Late;late");
  return t;
}

// Rows without an end marker, to show how far each look-up scans.
TextTable UnendedTable() {
  TextTable t;
  t.Set(100, "ADOAdobe");
  t.Set(200, "LASLast Name Row");
  t.Set(201, "BEYBeyond Names");
  t.Set(500, "ENDLast Code Row");
  t.Set(501, "OUTOutside");
  return t;
}

struct Case {
  std::string in;
  std::string out;
};

class FoundryNameTest : public ::testing::TestWithParam<Case> {};
TEST_P(FoundryNameTest, LooksUpCodeUpperCased) {
  EXPECT_EQ(FoundryName(GetParam().in, SampleTable()), GetParam().out) << GetParam().in;
}
// A code has to match as three characters: "AD" and "ADOB" find nothing though ADO is there. XYZ
// and ADO share a name, so going from code to name and back may end at another code.
INSTANTIATE_TEST_SUITE_P(Codes, FoundryNameTest,
                         ::testing::Values(Case{"ADO", "Adobe"}, Case{"ado", "Adobe"}, Case{"lIn", "Linotype"},
                                           Case{"XYZ", "Adobe"}, Case{"BIT", "Bitstream"},
                                           Case{"ZZZ", ""},  // after the end marker
                                           Case{"---", ""}, Case{"   ", ""}, Case{"AD", ""}, Case{"ADOB", ""},
                                           Case{"UNK", ""}));

class FoundryCodeTest : public ::testing::TestWithParam<Case> {};
TEST_P(FoundryCodeTest, LooksUpNameIgnoringCase) {
  EXPECT_EQ(FoundryCode(GetParam().in, SampleTable()), GetParam().out) << GetParam().in;
}
// Case is ignored but nothing else: a missing letter or an added blank finds nothing.
INSTANTIATE_TEST_SUITE_P(Names, FoundryCodeTest,
                         ::testing::Values(Case{"Adobe", "ADO"},  // first of two rows
                                           Case{"ADOBE", "ADO"}, Case{"linotype", "LIN"},
                                           Case{"Bitstream", "BIT"}, Case{"After The End", ""},
                                           Case{"Adob", ""}, Case{"Adobe ", ""}));

// Both limits are inclusive. Row 200 gives a name and 201 does not, while the search for a code
// reaches 500 and stops before 501, so BEY can be the result of one look-up and unknown to the
// other.
TEST(FoundryScanLimits, NamesUpTo200CodesUpTo500) {
  const TextTable t = UnendedTable();
  EXPECT_EQ(FoundryName("LAS", t), "Last Name Row");
  EXPECT_EQ(FoundryName("BEY", t), "");
  EXPECT_EQ(FoundryName("END", t), "");
  EXPECT_EQ(FoundryCode("Beyond Names", t), "BEY");
  EXPECT_EQ(FoundryCode("last code row", t), "END");
  EXPECT_EQ(FoundryCode("Outside", t), "");
}

TEST(FoundrySuffixTest, ParenthesisedNameOrNothing) {
  const TextTable t = SampleTable();
  EXPECT_EQ(FoundrySuffix("ado", t), " (Adobe)");
  EXPECT_EQ(FoundrySuffix("ZZZ", t), "");
  EXPECT_EQ(FoundrySuffix("---", t), "");
}

class FoundryPictureNameTest : public ::testing::TestWithParam<Case> {};
TEST_P(FoundryPictureNameTest, ExactDisplayNameBeforeFirstSemicolon) {
  EXPECT_EQ(FoundryPictureName(GetParam().in, SampleTable()), GetParam().out) << GetParam().in;
}
// The split is at the first semicolon, so "Two;parts;here" yields "parts;here". Unlike foundry
// names, the display name must match in case.
INSTANTIATE_TEST_SUITE_P(Rows, FoundryPictureNameTest,
                         ::testing::Values(Case{"Adobe", "adobe"}, Case{"adobe", ""}, Case{"Bitstream", "bitstrea"},
                                           Case{"Two", "parts;here"}, Case{"Without Separator", ""},
                                           Case{"Late", ""},  // after the first empty text
                                           Case{"", ""}));


// The open database's rows, for one test; none again after it.
class DatabaseRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseDatabaseFoundries({{"NEW", "New Foundry"}, {"ADO", "Clashing Adobe"}, {"NE2", "New Foundry"},
                          {"ZZZ", "Zed"}, {"DUP", "Bitstream"}});
  }
  // The rows outlive the test that sets them; left in place they would give names to codes that
  // later tests expect to be unknown.
  void TearDown() override { UseDatabaseFoundries({}); }
};

TEST_F(DatabaseRowsTest, NamesAfterTheTableWhichWinsAClash) {
  const TextTable t = SampleTable();
  const Case names[] = {{"NEW", "New Foundry"}, {"new", "New Foundry"}, {"NE2", "New Foundry"},
                        {"ADO", "Adobe"},  // the table's row wins
                        {"ZZZ", "Zed"},    // after the table's end marker: not the table's
                        {"DUP", "Bitstream"}, {"UNK", ""}, {"NEWX", ""}};
  for (const Case& c : names) EXPECT_EQ(FoundryName(c.in, t), c.out) << c.in;
  // "Clashing Adobe" still leads to ADO although ADO leads to "Adobe": the clash is settled per
  // look-up and the row itself is not dropped. Bitstream gives BIT, not DUP, as the table goes
  // before the rows.
  const Case codes[] = {{"New Foundry", "NEW"},  // the first of two codes
                        {"NEW FOUNDRY", "NEW"}, {"Clashing Adobe", "ADO"},
                        {"Bitstream", "BIT"},  // the table's code for the name
                        {"Zed", "ZZZ"}, {"Nobody", ""}};
  for (const Case& c : codes) EXPECT_EQ(FoundryCode(c.in, t), c.out) << c.in;
  EXPECT_EQ(FoundrySuffix("ne2", t), " (New Foundry)");
  EXPECT_EQ(FoundrySuffix("UNK", t), "");
  // The built-in table sees the rows too.
  EXPECT_EQ(FoundryName("NEW"), "New Foundry");
  EXPECT_EQ(FoundryName("ADO"), "Adobe");
}

TEST_F(DatabaseRowsTest, NoRowsLooksUpTheTableAlone) {
  // Replaces the rows of SetUp with none; a call does not add to what was set before.
  UseDatabaseFoundries({});
  EXPECT_EQ(FoundryName("NEW", SampleTable()), "");
  EXPECT_EQ(FoundryCode("New Foundry", SampleTable()), "");
  EXPECT_EQ(FoundryName("ADO", SampleTable()), "Adobe");
  EXPECT_TRUE(DatabaseFoundries().empty());
}

TEST(FoundryTableRows, RowsUpToTheEndMarker) {
  const std::vector<FoundryRow> expected = {
      {"ADO", "Adobe"}, {"LIN", "Linotype"}, {"XYZ", "Adobe"}, {"BIT", "Bitstream"}};
  // The empty row 102 is passed over and ZZZ behind the marker is left out, while both Adobe rows
  // stay.
  EXPECT_EQ(FoundryTableRows(SampleTable()), expected);
}

}  // namespace
}  // namespace zor
