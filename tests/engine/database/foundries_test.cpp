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
INSTANTIATE_TEST_SUITE_P(Names, FoundryCodeTest,
                         ::testing::Values(Case{"Adobe", "ADO"},  // first of two rows
                                           Case{"ADOBE", "ADO"}, Case{"linotype", "LIN"},
                                           Case{"Bitstream", "BIT"}, Case{"After The End", ""},
                                           Case{"Adob", ""}, Case{"Adobe ", ""}));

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
INSTANTIATE_TEST_SUITE_P(Rows, FoundryPictureNameTest,
                         ::testing::Values(Case{"Adobe", "adobe"}, Case{"adobe", ""}, Case{"Bitstream", "bitstrea"},
                                           Case{"Two", "parts;here"}, Case{"Without Separator", ""},
                                           Case{"Late", ""},  // after the first empty text
                                           Case{"", ""}));

}  // namespace
}  // namespace zor
