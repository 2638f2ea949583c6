/*
 * Pins the 60-byte text form of a font entry: 49 bytes of name, 1 of style, 3 of code, 5 of
 * picture number and CR LF. Encoding and decoding are checked apart against hand-written lines and
 * then against one another, so an error made the same way on both sides still shows. The later
 * tests cover what is derived from an entry: style marks, titles, display texts and sort keys.
 */
#include "engine/database/font_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/app/text_table.h"
#include "engine/core/errors.h"

namespace zor {
namespace {

std::string Bytes(const FontRecord& r) { return std::string(r.begin(), r.end()); }
// Borrows the string's buffer, so the string has to outlive the pointer. No length goes with it,
// which is why the decoding tests first assert a size of 60.
const std::uint8_t* Raw(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// ---- Encoding: the exact 60 bytes -------------------------------------------

struct EncodeCase {
  TFontEntry entry;
  std::string bytes;
};

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, WritesFixedWidthLine) {
  const auto& c = GetParam();
  ASSERT_EQ(c.bytes.size(), 60u);
  EXPECT_EQ(Bytes(EncodeFontRecord(c.entry)), c.bytes);
}

// First case counted out: 8 letters and 41 blanks fill the name, then come style '2', code ADO,
// 123 right-aligned in five columns and the line end. Short codes are padded on the right.
INSTANTIATE_TEST_SUITE_P(
    Records, EncodeTest,
    ::testing::Values(
        EncodeCase{{"Garamond", "ADO", 123, '2'}, "Garamond" + std::string(41, ' ') + "2ADO  123\r\n"},
        EncodeCase{{std::string(49, 'X'), "PRI", 7, ' '}, std::string(49, 'X') + " PRI    7\r\n"},
        EncodeCase{{"Times New Roman", "AB", 0, '1'}, "Times New Roman" + std::string(34, ' ') + "1AB     0\r\n"},
        EncodeCase{{"N", "MON", 32767, '3'}, "N" + std::string(48, ' ') + "3MON32767\r\n"},
        // Longer texts than the fields hold are cut, never spill into the next field.
        EncodeCase{{std::string(55, 'Y'), "ABCD", 12, ' '}, std::string(49, 'Y') + " ABC   12\r\n"}));

// 32768 would still fit the five columns, so the limit is on the value and not on the field width.
// A refused number throws; it is not cut as texts are.
TEST(EncodeRange, RefusesPictureNumbersTheRecordCannotHold) {
  for (const std::int32_t n : {-1, 32768, 100000}) {
    TFontEntry e{"Font", "ADO", n, ' '};
    EXPECT_THROW(EncodeFontRecord(e), ZorError) << n;
  }
}

// ---- Decoding --------------------------------------------------------------

struct DecodeCase {
  std::string bytes;
  TFontEntry entry;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, ReadsFields) {
  const auto& c = GetParam();
  ASSERT_EQ(c.bytes.size(), 60u);
  EXPECT_EQ(DecodeFontRecord(Raw(c.bytes)), c.entry);
}

// The number may carry leading blanks, zeros and a sign while its value is in range: "  +42" gives
// 42 and "   -0" gives 0. The name loses its padding but the code keeps it.
INSTANTIATE_TEST_SUITE_P(
    Records, DecodeTest,
    ::testing::Values(
        // A full-width name has no padding and is read whole.
        DecodeCase{std::string(48, 'Q') + "Z" + "1ADO    5\r\n", {std::string(48, 'Q') + "Z", "ADO", 5, '1'}},
        // Inner blanks stay; trailing ones go.
        DecodeCase{"Gill  Sans" + std::string(39, ' ') + " MON  321\r\n", {"Gill  Sans", "MON", 321, ' '}},
        // A short code keeps its padding blanks.
        DecodeCase{"X" + std::string(48, ' ') + "2AB 32767\r\n", {"X", "AB ", 32767, '2'}},
        DecodeCase{std::string(49, ' ') + " ---    0\r\n", {"", "---", 0, ' '}},
        // Leading zeros are still a decimal number.
        DecodeCase{"Y" + std::string(48, ' ') + "3ITC00042\r\n", {"Y", "ITC", 42, '3'}},
        DecodeCase{"Y" + std::string(48, ' ') + "3ITC  +42\r\n", {"Y", "ITC", 42, '3'}},
        DecodeCase{"Y" + std::string(48, ' ') + "3ITC   -0\r\n", {"Y", "ITC", 0, '3'}}));

// Holds for entries already in stored form: a name of at most 49 bytes without trailing blanks and
// a code of three characters. A code "AB" would come back as "AB " and compare unequal.
TEST(RoundTrip, DecodeUndoesEncode) {
  const TFontEntry entries[] = {
      {"Garamond", "ADO", 123, '2'}, {std::string(49, 'w'), "LIN", 32767, '3'}, {"A b  c", "AB ", 0, ' '}};
  for (const auto& e : entries) {
    const FontRecord r = EncodeFontRecord(e);
    EXPECT_EQ(DecodeFontRecord(r.data()), e) << e.Name;
  }
}

class BadNumberTest : public ::testing::TestWithParam<std::string> {};

TEST_P(BadNumberTest, ErrorNamesPlaceAndField) {
  const std::string field = GetParam();
  // 4 + 45 name bytes, a blank style, ADO, the five bytes under test and CR LF make 60, so the
  // number is the one part that can be refused.
  const std::string bytes = "Font" + std::string(45, ' ') + " ADO" + field + "\r\n";
  ASSERT_EQ(bytes.size(), 60u);
  try {
    DecodeFontRecord(Raw(bytes), "FONTLIST.IDX record 12");
    FAIL() << "accepted '" << field << "'";
  } catch (const ZorError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("FONTLIST.IDX record 12"), std::string::npos) << what;
    EXPECT_NE(what.find("'" + field + "'"), std::string::npos) << what;
  }
}

// A sign may stand once and needs a digit after it, blanks may stand in front but not inside or
// behind, and digits are decimal. "   -1" and "32768" are well formed and fail on range.
INSTANTIATE_TEST_SUITE_P(Fields, BadNumberTest,
                         ::testing::Values("   x1", "   -1", "32768", "99999", "     ", "1 2  ", "  12 ", "    +",
                                           "0x1F0", "  $1F", "  --1"));

// ---- Style table, marks, titles -------------------------------------------

struct StyleCase {
  char style;
  std::string mark;
  // Orders the styles as regular, italic, bold, bold italic, which the style digits alone would
  // not: bold is '1' and italic '2'.
  char sortLetter;
  int offset;
};

class StyleTableTest : public ::testing::TestWithParam<StyleCase> {};

TEST_P(StyleTableTest, MarkSortLetterAndOffset) {
  const auto& c = GetParam();
  EXPECT_EQ(StyleMark(c.style), c.mark);
  EXPECT_EQ(StyleSortLetter(c.style), c.sortLetter);
  EXPECT_EQ(StylePictureOffset(c.style), c.offset);
}

INSTANTIATE_TEST_SUITE_P(Styles, StyleTableTest,
                         ::testing::Values(StyleCase{' ', "", 'A', 0}, StyleCase{'1', " <bol>", 'C', 4},
                                           StyleCase{'2', " <ita>", 'B', 8}, StyleCase{'3', " <bol,ita>", 'D', 12},
                                           // Anything else behaves like regular.
                                           StyleCase{'4', "", 'A', 0}, StyleCase{'\0', "", 'A', 0}));

struct SplitCase {
  std::string title;
  std::string name;
  char style;
};

class SplitStyleMarkTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitStyleMarkTest, FindsMarkAndCutsName) {
  const auto& c = GetParam();
  const NameAndStyle s = SplitStyleMark(c.title);
  EXPECT_EQ(s.name, c.name);
  EXPECT_EQ(s.style, c.style);
}

// Text behind the cut goes too, so the second mark of "A <bol,ita> B <bol,ita>" is lost with the
// B. A search for " <bol>" cannot match inside " <bol,ita>", since a comma stands where it needs
// the bracket.
INSTANTIATE_TEST_SUITE_P(
    Titles, SplitStyleMarkTest,
    ::testing::Values(SplitCase{"Garamond", "Garamond", ' '}, SplitCase{"Garamond <bol>", "Garamond", '1'},
                      SplitCase{"Garamond <ita>", "Garamond", '2'}, SplitCase{"Garamond <bol,ita>", "Garamond", '3'},
                      // " <ita>" is looked for before " <bol>", whatever comes first in the text.
                      SplitCase{"A <bol> B <ita>", "A <bol> B", '2'},
                      // The name ends at the first occurrence of the mark found.
                      SplitCase{"A <bol,ita> B <bol,ita>", "A", '3'},
                      // A mark needs its leading blank.
                      SplitCase{"Odd<bol>", "Odd<bol>", ' '}));

// The display text is the title, one blank and the foundry suffix; the suffix brings a blank of
// its own, hence two before the parenthesis.
TEST(EntryText, TitleAndDisplayTextUseFoundryName) {
  TextTable texts;
  texts.Set(100, "ADOAdobe");
  texts.Set(101, "LINLinotype");
  texts.Set(102, "---");
  const TFontEntry italic{"Garamond", "ADO", 3, '2'};
  EXPECT_EQ(EntryTitle(italic), "Garamond <ita>");
  EXPECT_EQ(EntryDisplayText(italic, texts), "Garamond <ita>  (Adobe)");
  EXPECT_EQ(EntryDisplayText({"Sabon", "lin", 1, '3'}, texts), "Sabon <bol,ita>  (Linotype)");
  // No foundry name: the line ends in the single blank.
  EXPECT_EQ(EntryDisplayText({"Plain", "ZZZ", 1, ' '}, texts), "Plain ");
  EXPECT_EQ(EntryDisplayText(EmptyFontEntry(), texts), " ");
}

// ---- Sort keys ----------------------------------------------------------------

struct CompareCase {
  std::string a;
  std::string b;
  int sign;
};

class CompareSortKeysTest : public ::testing::TestWithParam<CompareCase> {};

int Sign(int v) { return (v > 0) - (v < 0); }

TEST_P(CompareSortKeysTest, AsciiLettersFoldOthersByUnsignedCode) {
  const auto& c = GetParam();
  EXPECT_EQ(Sign(CompareSortKeys(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
  // Swapped arguments must give the opposite sign, or a sort using the comparison would have no
  // consistent order.
  EXPECT_EQ(Sign(CompareSortKeys(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
}

// Folding decides "z" against "[": as 'Z' (0x5A) it sorts before 0x5B, unfolded (0x7A) it would
// sort after. With signed bytes 0xE9 would be negative and land before "e".
INSTANTIATE_TEST_SUITE_P(
    Pairs, CompareSortKeysTest,
    ::testing::Values(CompareCase{"Arial", "ARIAL", 0}, CompareCase{"arial", "Arial Black", -1},
                      // Letters compare as capitals: 'a' (as 'A', 0x41) sorts before '_' (0x5F) and '['.
                      CompareCase{"a", "_", -1}, CompareCase{"z", "[", -1}, CompareCase{"Z", "a", 1},
                      CompareCase{"abc", "abd", -1}, CompareCase{"ab", "abc", -1},
                      // Bytes above 0x7F are unsigned and not folded.
                      CompareCase{"\xE9", "e", 1}, CompareCase{"\xC9", "\xE9", -1}, CompareCase{"", "", 0}));

TEST(SortKeyTest, LayoutAndStyleOrderWithinOneName) {
  // The key is 49 name bytes, the sort letter and three code bytes, 53 in all. The picture number
  // 5 is not in it, so entries differing in that alone share a key.
  const std::string key = SortKey({"Garamond", "ADO", 5, '2'});
  EXPECT_EQ(key, "Garamond" + std::string(41, ' ') + "BADO");
  // A short code is keyed as the record stores it.
  EXPECT_EQ(SortKey({"G", "AB", 0, ' '}), SortKey({"G", "AB ", 0, ' '}));
  // Regular, italic, bold, bold italic.
  const std::string regular = SortKey({"Garamond", "ADO", 0, ' '});
  const std::string italic = SortKey({"Garamond", "ADO", 0, '2'});
  const std::string bold = SortKey({"Garamond", "ADO", 0, '1'});
  const std::string boldItalic = SortKey({"Garamond", "ADO", 0, '3'});
  EXPECT_LT(CompareSortKeys(regular, italic), 0);
  EXPECT_LT(CompareSortKeys(italic, bold), 0);
  EXPECT_LT(CompareSortKeys(bold, boldItalic), 0);
  // The name decides before the style: padding blanks sort before letters.
  EXPECT_LT(CompareSortKeys(boldItalic, SortKey({"Garamond B", "ADO", 0, ' '})), 0);
}

TEST(StoredFontEntryTest, NameAndCodeAsTheRecordHoldsThem) {
  const struct {
    TFontEntry given, stored;
  } cases[] = {
      {{"Garamond", "ADO", 5, '2'}, {"Garamond", "ADO", 5, '2'}},
      {{"Garamond   ", "AB", 1, ' '}, {"Garamond", "AB ", 1, ' '}},
      {{std::string(60, 'N'), "LONGER", 2, '1'}, {std::string(49, 'N'), "LON", 2, '1'}},
      // A cut that ends in blanks loses them, as the decoder drops them.
      {{std::string(45, 'N') + "     tail", "", 3, '3'}, {std::string(45, 'N'), "   ", 3, '3'}},
  };
  // StoredFontEntry has to foresee what encoding and decoding do. In the last case the cut at 49
  // leaves 45 letters and 4 blanks, the blanks go, and the empty code turns into three blanks.
  for (const auto& c : cases) {
    const TFontEntry stored = StoredFontEntry(c.given);
    EXPECT_EQ(stored, c.stored) << c.given.Name;
    // The stored form is what its record reads back as.
    EXPECT_EQ(DecodeFontRecord(EncodeFontRecord(c.given).data()), stored) << c.given.Name;
    // A key read from the record's bytes equals the key of the entry as given, even where the name
    // was cut or the code padded.
    EXPECT_EQ(RecordSortKey(EncodeFontRecord(c.given).data()), SortKey(c.given)) << c.given.Name;
  }
  EXPECT_EQ(FixedWidthField("AB", 3), "AB ");
  EXPECT_EQ(FixedWidthField("ABCD", 3), "ABC");
}

}  // namespace
}  // namespace zor
