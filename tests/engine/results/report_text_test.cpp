/*
 * Compares the plain-text report line by line with written-out expectations. The fixture puts a
 * small font catalogue into a sandbox, points the database at it, sets the report's words and
 * starts with an empty score table; a test then adds hits and hands a conclusion to Build, which
 * returns the finished lines. An optional header comes first, then one section per character with
 * hits, then the conclusion, with a blank line ahead of each section. Tests outside the fixture
 * cover the built-in words, the joining of lines and names that are not plain ASCII.
 */
#include "engine/results/report_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/text_table.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/core/char_index.h"
#include "support/sandbox.h"

namespace zor {
namespace {

using Lines = std::vector<std::string>;

// A catalogue of four fonts; record 3 has a damaged picture-number field.
class ReportTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string idx;
    for (const TFontEntry& e : {TFontEntry{"Garamond", "ADO", 1, '2'}, TFontEntry{"Futura", "BIT", 2, ' '},
                                TFontEntry{"Gill Sans", "XYZ", 3, '1'}}) {
      const FontRecord r = EncodeFontRecord(e);
      idx.append(r.begin(), r.end());
    }
    FontRecord bad = EncodeFontRecord(TFontEntry{"Broken", "ADO", 4, ' '});
    // Byte 55 lies in the picture-number field, so the record keeps its place and length but
    // cannot be decoded. The name "Broken" is intact, yet it must not appear in the report.
    bad[55] = 'x';
    idx.append(bad.begin(), bad.end());
    box_.writeFile("FONTLIST.IDX", idx);
    db_.SetDataDirectory(box_.str());
    texts_.Set(1001, "Compare with character: ");
    texts_.Set(1003, "Conclusion");
    texts_.Set(1021, " all ");
    // A foundry text is a three-letter code followed directly by the name to show: "ADOAdobe"
    // turns ADO into "(Adobe)". XYZ has no text here, so Gill Sans is listed without a suffix.
    texts_.Set(100, "ADOAdobe");
    texts_.Set(101, "BITBitstream");
    texts_.Set(102, "---");
    for (auto& list : scores_) list.fill(TScoreEntry{});
  }

  // Fills positions from 0 upwards and leaves later ones as they were, so a second call with fewer
  // hits for the same character keeps the old tail. Pass at most kScorePositions hits.
  void Hits(char c, const std::vector<TScoreEntry>& hits) {
    for (std::size_t p = 0; p < hits.size(); ++p) scores_[CharIndex(c)][p] = hits[p];
  }

  Lines Build(const std::optional<std::string>& header, const TReportConclusion& c,
              TReportLimits limits = {}) {
    return BuildReportText(header, scores_, c, limits, db_, texts_);
  }

  test::Sandbox box_;
  TDatabase db_;
  TextTable texts_;
  TScoreTable scores_{};
};

TEST_F(ReportTextTest, ListsHitsPerCharacterInIndexOrderThenTheConclusion) {
  // "b" (index 27) is filled before "A" (index 0); the report follows the index.
  Hits('b', {{1, 0.05}, {0, 0.0625}});
  // The printed similarity is 100 * (1 - distance), so 0.0247 becomes 97.53. A font that cannot be
  // read keeps its line, with an empty name.
  Hits('A', {{0, 0.0247}, {2, 0.1}, {7, 0.2}});  // font 7 is past the catalogue's end
  // The leading 2 is the number of characters with hits. An entry whose own count equals it gets
  // text 1021 instead of a number, so font 0 shows " all " and the others show their 1,
  // right-aligned in five columns.
  const TReportConclusion c{2, {{0, 0.04, 2}, {1, 0.08, 1}, {3, 0.5, 1}}};
  const Lines expected = {
      "page.bmp",
      "",
      "",
      "Compare with character: A",
      " 97.53 %  Garamond <ita> (Adobe)",
      " 90.00 %  Gill Sans <bol>",
      " 80.00 %  ",
      "",
      "Compare with character: b",
      " 95.00 %  Futura (Bitstream)",
      " 93.75 %  Garamond <ita> (Adobe)",
      "",
      "Conclusion",
      " all    96.00 %  Garamond <ita> (Adobe)",
      "    1    92.00 %  Futura (Bitstream)",
      "    1    50.00 %  ",  // the damaged record reads as the empty entry
  };
  EXPECT_EQ(Build("page.bmp", c), expected);
}

TEST_F(ReportTextTest, WithoutHitsOnlyTheHeadingRemains) {
  const TReportConclusion none{};
  EXPECT_EQ(Build(std::nullopt, none), (Lines{"", "Conclusion"}));
  // The header adds two lines, itself and a blank; the second blank belongs to the section that
  // follows.
  EXPECT_EQ(Build("Untitled", none), (Lines{"Untitled", "", "", "Conclusion"}));
}

TEST_F(ReportTextTest, WordsComeFromTheTextTable) {
  texts_.Set(1001, "Vergleich mit Zeichen: ");
  texts_.Set(1003, "Ergebnis");
  texts_.Set(1021, "<alle Zeichen, wirklich alle>");  // cut to 20 characters
  Hits('7', {{1, 0.0}});
  const TReportConclusion c{1, {{1, 0.0, 1}}};
  EXPECT_EQ(Build(std::nullopt, c),
            (Lines{"", "Vergleich mit Zeichen: 7", "100.00 %  Futura (Bitstream)", "", "Ergebnis",
                   "<alle Zeichen, wirkl  100.00 %  Futura (Bitstream)"}));
}

TEST_F(ReportTextTest, SettingsLimitTheListedLines) {
  std::vector<TScoreEntry> forty;
  for (int p = 0; p < kScorePositions; ++p) forty.push_back({p % 3, 0.001 * p});
  Hits('z', forty);
  Hits('y', {{0, 0.1}, {1, 0.2}, {2, 0.3}, {0, 0.4}});
  TReportConclusion c{2, {}};
  for (int k = 0; k < kMaxReportConclusion; ++k) c.Entries.push_back({k % 3, 0.01, 1});

  struct Case {
    int hits, conclusion;
    std::size_t linesOfZ, linesOfY, linesOfConclusion;
  };
  // Limits are clamped at both ends: 0 and -5 still list one line, 41 lists 40 hits and 62 lists
  // 61 entries. A limit above the hits present changes nothing, so y stays at four lines under a
  // limit of 10.
  const Case cases[] = {
      {10, 6, 10, 4, 6},  {1, 1, 1, 1, 1},    {40, 61, 40, 4, 61},
      {0, 0, 1, 1, 1},    {-5, -1, 1, 1, 1},  {41, 62, 40, 4, 61},
      {4, 3, 4, 4, 3},    {3, 61, 3, 3, 61},
  };
  for (const Case& k : cases) {
    const Lines lines = Build(std::nullopt, c, {k.hits, k.conclusion});
    // "", heading y, hits of y, "", heading z, hits of z, "", "Conclusion", entries.
    const std::size_t expected = 2 + k.linesOfY + 2 + k.linesOfZ + 2 + k.linesOfConclusion;
    // For {10, 6} the sum is 2 + 4 + 2 + 10 + 2 + 6 = 26 lines, and the heading of z is at index 2
    // + 4 + 1 = 7.
    EXPECT_EQ(lines.size(), expected) << k.hits << "/" << k.conclusion;
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "Compare with character: y");
    EXPECT_EQ(lines[2 + k.linesOfY + 1], "Compare with character: z");
  }
  // Fewer conclusion entries than allowed lists them all.
  c.Entries.resize(3);
  EXPECT_EQ(Build(std::nullopt, c, {10, 6}).size(), 2 + 4 + 2 + 10 + 2 + 3u);
}

TEST_F(ReportTextTest, EmptyPositionsBetweenHitsAreSkipped) {
  // Position 1 stays empty; the hit at position 2 must follow directly, with no blank line for the
  // gap.
  scores_[CharIndex('q')][0] = {2, 0.25};
  scores_[CharIndex('q')][2] = {1, 0.5};
  const Lines lines = Build(std::nullopt, TReportConclusion{1, {}});
  EXPECT_EQ(lines, (Lines{"", "Compare with character: q", " 75.00 %  Gill Sans <bol>",
                          " 50.00 %  Futura (Bitstream)", "", "Conclusion"}));
  // A character whose first position is empty has no section at all.
  scores_[CharIndex('q')][0] = {};
  EXPECT_EQ(Build(std::nullopt, TReportConclusion{}), (Lines{"", "Conclusion"}));
}

TEST(ReportTextBuiltin, UsesTheEditionsWords) {
  test::Sandbox box;
  TDatabase db(box.str());
  TScoreTable scores{};
  for (auto& list : scores) list.fill(TScoreEntry{});
  // No catalogue is written to this sandbox, so font 0 has no name and its lines end in blanks
  // after the percent sign.
  scores[0][0] = {0, 0.5};
  const Lines lines = BuildReportText(std::nullopt, scores, TReportConclusion{1, {{0, 0.5, 1}}},
                                      {}, db, TextTable::Builtin());
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "Compare with character: A");
  EXPECT_EQ(lines[4], "Conclusion");
  EXPECT_EQ(lines[5], " all    50.00 %  ");
}

TEST(ReportTextJoin, EndsEveryLine) {
  // The last line gets a newline as well, while an empty list gives an empty string and not a lone
  // newline.
  EXPECT_EQ(JoinReportLines({"a", "", "b"}), "a\n\nb\n");
  EXPECT_EQ(JoinReportLines({}), "");
}

// Names are the catalogue's 8-bit text: the report shows them as UTF-8, and
// a terminal escape in a name or in the header's file name is written out,
// never sent to the terminal.
TEST(ReportTextNames, AreUtf8WithoutRawControlCharacters) {
  test::Sandbox box;
  std::string idx;
  // A lone byte E9 is not valid UTF-8 and comes out as C3 A9. The third name is valid UTF-8
  // already and must not be converted a second time.
  for (const TFontEntry& e : {TFontEntry{"Caf\xE9 Sans", "---", 1, ' '}, TFontEntry{"Evil\x1B[2J", "---", 2, '1'},
                              TFontEntry{"Gr\xC3\xBC\xC3\x9F", "---", 3, ' '}}) {
    const FontRecord r = EncodeFontRecord(e);
    idx.append(r.begin(), r.end());
  }
  box.writeFile("FONTLIST.IDX", idx);
  const TDatabase db(box.str());
  TextTable texts;
  texts.Set(1001, "Compare with character: ");
  texts.Set(1003, "Conclusion");
  texts.Set(1021, " all ");
  texts.Set(102, "---");
  TScoreTable scores{};
  for (auto& list : scores) list.fill(TScoreEntry{});
  scores[CharIndex('a')][0] = {0, 0.0};
  scores[CharIndex('a')][1] = {1, 0.25};
  scores[CharIndex('a')][2] = {2, 0.5};
  const Lines lines = BuildReportText(std::string("page\x1B]0;owned\x07.bmp"), scores, {}, {}, db, texts);
  ASSERT_GE(lines.size(), 7u);  // header, two empty lines, the character, its hits
  EXPECT_EQ(lines[0], "page\\x1B]0;owned\\x07.bmp");
  EXPECT_NE(lines[4].find("Caf\xC3\xA9 Sans"), std::string::npos) << lines[4];
  EXPECT_NE(lines[5].find("Evil\\x1B[2J <bol>"), std::string::npos) << lines[5];
  EXPECT_NE(lines[6].find("Gr\xC3\xBC\xC3\x9F"), std::string::npos) << lines[6];
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
  // count as control characters.
  for (const std::string& line : lines)
    for (const char c : line) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << line;
}

}  // namespace
}  // namespace zor
