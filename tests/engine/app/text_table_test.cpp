/*
 * Checks the built-in table of numbered texts, then the parser that builds such a table from
 * source text, and the cutting of texts to a byte limit. Several blocks of numbers are lists that
 * a reader walks upward until an end mark or an empty text, so the tests repeat those walks:
 * foundry codes from 100, foundry pictures from 300, ranking thresholds from 500 and tips from
 * 3001 on. A row added, dropped or moved within a block can therefore break a list even when each
 * text is fine by itself.
 */
#include "engine/app/text_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zor {
namespace {

const TextTable& T() { return TextTable::Builtin(); }

// Texts whose exact bytes matter: blanks that belong to them, placeholders,
// and the shipped spelling.
TEST(BuiltinTexts, HoldTheShippedTextsExactly) {
  const struct {
    int number;
    const char* text;
  } cases[] = {
      {90, "Zorbalin"},
      {91, "2.0 "},
      {1000, "E"},
      {1001, "Compare with character: "},
      {1010, "Zorbalin Windows Version"},
      {1019, "A new scan is loaded: "},
      {1021, " all "},
      {1022, "No matching typeface found."},
      {1045, "Analysing character '%s'"},
      {1046, "&Abort"},
      {1100, "&Undo"},
      {1101, "&Redo"},
      {1102, "Erasure"},
      {1103, "Filter"},
      {1104, "Turn"},
      {1200, "Ok"},
      {1201, "Abort"},
      {1350, "Please insert the Zorbalin CD."},
      {1361, "&Suppress this message"},
      {1415, "Start database search with only one character, anyway ?"},
      {1421, "---------------- ab hier neu  ------------"},
      {2000, "string"},
      {2006, "Save &as..."},
      {2104, "&Paste"},
      {2301, "&About Zorbalin"},
      {3010, " "},
      {3030,
       "Please scan the document with a higher resolution, or at least select some more "
       "characters for the analysis."},
      {3220,
       "Select single characters one by one using one of the tools, and click the "
       "corresponding letters or numerals within the tool palette."},
      {3230, "Then, click the Result-Button and Zorbalin starts the database search to recognize the "
             "typeface."},
      {3290, "#"},
  };
  for (const auto& c : cases) EXPECT_EQ(T().Text(c.number), c.text) << "text " << c.number;
}

// Every number some window, message or table asks for must be present.
TEST(BuiltinTexts, HoldEveryNumberTheProgramAsksFor) {
  const int numbers[] = {
      90,   91,   1000, 1001, 1003, 1004, 1006, 1009, 1010, 1011, 1012, 1019, 1020, 1021, 1022,
      1030, 1031, 1032, 1033, 1034, 1035, 1040, 1041, 1045, 1046, 1050, 1100, 1101, 1102, 1103,
      1104, 1200, 1201, 1202, 1203, 1250, 1251, 1252, 1253, 1254, 1255, 1260, 1261, 1300, 1350,
      1360, 1361, 1400, 1410, 1415, 1420, 1421, 1422, 1423, 1424, 1500, 1501, 1502, 1503, 1505,
      2000, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2011, 2100, 2101, 2102,
      2103, 2104, 2200, 2201, 2202, 2203, 2204, 2205, 2206, 2207, 2208, 2209, 2300, 2301,
  };
  // Text gives an empty string both for a missing number and for a row without text, so this asks
  // for more than Has would.
  for (int n : numbers) EXPECT_FALSE(T().Text(n).empty()) << "text " << n;
}

TEST(BuiltinTexts, StayWithinTheLengthLimitWithTheAboutNoticeLongest) {
  std::size_t longestOther = 0;
  // The loop covers each number a row can have, since Parse takes nothing above 65535.
  for (int n = 0; n <= 65535; ++n) {
    const std::string t = T().Text(n);
    EXPECT_LE(t.size(), kMaxTextLength) << "text " << n;
    // Text 1011 is kept out of the maximum, so that the comparison below can be strict.
    if (n != 1011) longestOther = std::max(longestOther, t.size());
  }
  EXPECT_GT(T().Text(1011).size(), longestOther);
}

TEST(BuiltinTexts, MissingNumbersReadEmpty) {
  // These are gaps inside and between the blocks, such as 158 and 159 before the end mark at 160,
  // and numbers outside the range, such as -1 and 70000, which must read as missing too.
  for (int n : {0, 92, 158, 159, 342, 1002, 1504, 1506, 2012, 3002, 3291, 65535, -1, 70000}) {
    EXPECT_EQ(T().Text(n), "") << n;
    EXPECT_FALSE(T().Has(n)) << n;
  }
}

TEST(BuiltinTexts, FoundryCodeTableHas58RowsEndedAt160) {
  std::set<std::string> codes;
  int rows = 0;
  int end = -1;
  // The upper bound only ends the walk if the mark is lost; end then stays -1 and the check after
  // the loop fails.
  for (int n = 100; n <= 500; ++n) {
    const std::string t = T().Text(n);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (t.rfind("---", 0) == 0) {
      end = n;
      break;
    }
    // Unlike in the picture list, an empty number does not end this walk; it is passed over and
    // not counted.
    if (t.empty()) continue;
    ++rows;
    // This must stop the test on failure, because t[3] is read below. A row is a code of three
    // capitals with the name right behind it: "ADOAdobe" splits into ADO and Adobe.
    ASSERT_GT(t.size(), 3u) << "text " << n;
    const std::string code = t.substr(0, 3);
    // The cast is needed because isupper is undefined for negative values, which a plain char can
    // have.
    for (char c : code) EXPECT_TRUE(std::isupper(static_cast<unsigned char>(c))) << t;
    EXPECT_NE(t[3], ' ') << "name follows the code directly: " << t;
    EXPECT_TRUE(codes.insert(code).second) << "duplicate code " << code;
  }
  EXPECT_EQ(end, 160);
  EXPECT_EQ(rows, 58);
  // The numbers 100 to 157 are exactly 58, so together with the row count this leaves no room for
  // a row anywhere else before the mark.
  for (int n = 100; n <= 157; ++n) EXPECT_TRUE(T().Has(n)) << n;
  EXPECT_FALSE(T().Has(158));
  EXPECT_FALSE(T().Has(159));
  EXPECT_EQ(T().Text(100), "ADOAdobe");
  EXPECT_EQ(T().Text(101), "LINLinotype");
  EXPECT_EQ(T().Text(102), "MONMonotype");
  EXPECT_EQ(T().Text(103), "BITBitstream");
  EXPECT_EQ(T().Text(150), "PRIPrivate");  // the generator's foundry
}

TEST(BuiltinTexts, FoundryPictureListHas42RowsThenEnds) {
  std::set<std::string> names;
  int n = 300;
  // The first empty number ends this list, so a gap in the middle would hide all rows behind it.
  // With 42 rows from 300 on, the walk stops at 342.
  for (; !T().Text(n).empty(); ++n) {
    const std::string t = T().Text(n);
    const std::size_t semi = t.find(';');
    // Without a semicolon, semi + 1 would wrap round to 0 and the whole row would pass as the
    // picture name.
    ASSERT_NE(semi, std::string::npos) << t;
    const std::string name = t.substr(0, semi), picture = t.substr(semi + 1);
    EXPECT_FALSE(name.empty()) << t;
    EXPECT_TRUE(names.insert(name).second) << "duplicate display name " << name;
    EXPECT_GE(picture.size(), 1u) << t;
    // Picture names have at most eight letters, which is why Bitstream goes with "bitstrea".
    EXPECT_LE(picture.size(), 8u) << t;
    for (char c : picture) EXPECT_TRUE(c >= 'a' && c <= 'z') << t;
  }
  EXPECT_EQ(n, 342);
  for (const char* row : {"Adobe;adobe", "Linotype-Hell;linotype", "Monotype;monotype",
                          "Bitstream;bitstrea"}) {
    bool found = false;
    for (int i = 300; i < 342; ++i) found = found || T().Text(i) == row;
    EXPECT_TRUE(found) << row;
  }
}

TEST(BuiltinTexts, RankingThresholdsAreDecimalNumbers) {
  const char* expected[] = {"99.0", "97.4", "94.0", "91.0", "97.8",  "96.25", "94.0",
                            "92.0", "97.0", "95.75", "94.0", "93.0", "96.75", "95.5",
                            "94.0", "93.0", "----", "2.0",  "80",   "1.0",  "0.5"};
  // The texts are compared as strings, so "94.0" may not become "94". The first 16 form the 4 x 4
  // table, 516 is a dashed separator, and four single values follow.
  for (int i = 0; i < 21; ++i) EXPECT_EQ(T().Text(500 + i), expected[i]) << 500 + i;
  // Each row of the 4 x 4 table falls from class 0 to class 3, and every
  // decimal text has the point the reader splits at.
  for (int row = 0; row < 4; ++row) {
    // The start value lies above every threshold, so the first column passes the falling check
    // without a special case.
    double previous = 101;
    for (int col = 0; col < 4; ++col) {
      // Row 1, column 2 is number 500 + 4 + 2 = 506, which holds "94.0".
      const std::string t = T().Text(500 + 4 * row + col);
      ASSERT_NE(t.find('.'), std::string::npos) << t;
      const double v = std::strtod(t.c_str(), nullptr);
      EXPECT_LT(v, previous) << t;
      EXPECT_GT(v, 50.0) << t;
      previous = v;
    }
  }
  // Number 518 is left out, as its text "80" has no point.
  for (int n : {517, 519, 520}) EXPECT_NE(T().Text(n).find('.'), std::string::npos) << n;
}

// The tip window's walk: from the first number to the text "#", skipping
// empty numbers.
std::vector<int> TipLines(int first) {
  std::vector<int> lines;
  // The bound keeps a tip without an end mark from running on forever.
  for (int n = first; n < first + 1000; ++n) {
    const std::string t = T().Text(n);
    if (t == "#") return lines;
    if (!t.empty()) lines.push_back(n);
  }
  // ADD_FAILURE lets the function go on to its return; the fatal macros do not compile in a
  // function that returns a value.
  ADD_FAILURE() << "tip " << first << " has no end";
  return lines;
}

TEST(BuiltinTexts, TipsWalkToTheirEndMarks) {
  EXPECT_EQ(TipLines(3200), (std::vector<int>{3200, 3205, 3210, 3220, 3230}));
  // Number 3010 holds a single blank, which is not empty and so counts as a line. The end mark
  // itself is not listed, and it must come before 3100 or the next tip would be swallowed.
  EXPECT_EQ(TipLines(3001), (std::vector<int>{3001, 3010, 3020, 3030}));
  EXPECT_EQ(TipLines(3100), (std::vector<int>{3100, 3110, 3120}));
}

TEST(TextTableParse, ReadsRowsAndSkipsWhatIsNotARow) {
  // A row is a number followed by a text in quotes, with blanks allowed around both. The text runs
  // from the first quote to the last one on the line, so row 6 keeps its inner quotes and row 7
  // keeps the blanks inside but not those behind.
  const std::string source =
      "\xEF\xBB\xBF"  // byte order mark before the first row
      "1 \"one\"\r\n"
      "# 2 \"comment\"\n"
      "   # 3 \"indented comment\"\n"
      "\n"
      "junk line without number\n"
      "4 no quotes\n"
      "5 \"unterminated\n"
      "6 \"say \"hi\" twice\"\n"
      "\t7\t\" padded \"  \n"
      "8\"tight\"\n"
      "9x \"letter after the number\"\n"
      "65536 \"too big\"\n"
      "-1 \"negative\"\n"
      "99999999999999999999 \"overflow\"\n"
      "65535 \"largest\"\n"
      "10 \"first\"\n"
      "10 \"second\"\n"
      "11 \"\"\n"
      "12 \"no final newline\"";
  const TextTable t = TextTable::Parse(source);
  const struct {
    int number;
    std::optional<std::string> text;
  } cases[] = {
      {1, "one"},
      {2, std::nullopt},
      {3, std::nullopt},
      {4, std::nullopt},
      {5, std::nullopt},
      {6, "say \"hi\" twice"},
      {7, " padded "},
      {8, "tight"},
      {9, std::nullopt},
      {65535, "largest"},
      {10, "second"},
      {11, ""},
      {12, "no final newline"},
  };
  for (const auto& c : cases) {
    // Has tells number 11, present with an empty text, from the numbers that gave no row; Text
    // alone could not.
    EXPECT_EQ(t.Has(c.number), c.text.has_value()) << c.number;
    EXPECT_EQ(t.Text(c.number), c.text.value_or("")) << c.number;
  }
  // The rows are 1, 6, 7, 8, 10, 11, 12 and 65535. Number 10 counts once, its second text
  // replacing the first.
  EXPECT_EQ(t.Size(), 8u);
}

TEST(TextTableParse, CutsLongTextsWithoutSplittingCharacters) {
  const std::string ascii(300, 'x');
  EXPECT_EQ(TextTable::Parse("1 \"" + ascii + "\"").Text(1), std::string(255, 'x'));
  // 254 ASCII bytes then a two-byte character: it does not fit and goes whole.
  const std::string mixed = std::string(254, 'a') + "\xC3\xA9" + "tail";
  EXPECT_EQ(TextTable::Parse("1 \"" + mixed + "\"").Text(1), std::string(254, 'a'));
}

TEST(CutText, KeepsWholeUtf8Characters) {
  // Limits count bytes, not characters. The euro sign takes three, so "a" and a euro sign need a
  // limit of 4; at 2 or 3 only "a" is left. The literals are split before "b" because b is a hex
  // digit and would be drawn into the escape.
  const struct {
    std::string text;
    std::size_t limit;
    std::string expected;
  } cases[] = {
      {"abc", 5, "abc"},
      {"abcdef", 3, "abc"},
      {"ab\xC3\xA9", 3, "ab"},
      {"ab\xC3\xA9", 4, "ab\xC3\xA9"},
      {"a\xE2\x82\xAC" "b", 2, "a"},
      {"a\xE2\x82\xAC" "b", 3, "a"},
      {"a\xE2\x82\xAC" "b", 4, "a\xE2\x82\xAC"},
      {"\xF0\x9F\x98\x80", 3, ""},
      {"", 0, ""},
      {"abc", 0, ""},
      // Not UTF-8 (Latin-1 degree signs): cut at the limit, nothing before it lost.
      {"aa\xB0\xB0\xB0\xB0", 3, "aa\xB0"},
      {"a\xB0\xB0\xB0\xB0\xB0", 5, "a\xB0\xB0\xB0\xB0"},
      // A lead byte whose character ended before the limit.
      {"\xC3\xA9\xA9\xA9", 3, "\xC3\xA9\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(CutText(c.text, c.limit), c.expected) << c.text << " " << c.limit;
}

}  // namespace
}  // namespace zor
