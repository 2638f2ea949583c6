#include "engine/results/report_click.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/text_table.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/core/char_index.h"
#include "engine/results/report_text.h"
#include "support/sandbox.h"

namespace zor {
namespace {

// The characters `from` .. `from + length - 1` of a UTF-8 line.
std::string CharRange(const std::string& line, int from, int length) {
  std::string out;
  int k = -1;
  for (const char c : line) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++k;
    if (k >= from && k < from + length) out += c;
  }
  return out;
}

TextTable Texts() {
  TextTable t;
  t.Set(1001, "Compare with character: ");
  t.Set(1003, "Conclusion");
  t.Set(1021, " all ");
  t.Set(100, "ADOAdobe");
  t.Set(101, "BITBitstream");
  t.Set(102, "---");
  return t;
}

// Report lines as the report builds them, from a small catalogue.
class ReportClickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string idx;
    for (const TFontEntry& e : {TFontEntry{"Garamond", "ADO", 1, '2'}, TFontEntry{"Futura", "BIT", 2, ' '},
                                TFontEntry{"Gill Sans", "XYZ", 3, '1'}, TFontEntry{"Fraktür", "ADO", 4, ' '}}) {
      const FontRecord r = EncodeFontRecord(e);
      idx.append(r.begin(), r.end());
    }
    box_.writeFile("FONTLIST.IDX", idx);
    db_.SetDataDirectory(box_.str());
    for (auto& list : scores_) list.fill(TScoreEntry{});
    scores_[CharIndex('A')][0] = {0, 0.0247};
    scores_[CharIndex('A')][1] = {2, 0.1};
    scores_[CharIndex('A')][2] = {3, 0.2};
    const TReportConclusion c{2, {{0, 0.04, 2}, {1, 0.08, 1}}};
    lines_ = BuildReportText(std::string("page.bmp"), scores_, c, {}, db_, texts_);
  }

  // The first line holding `part`.
  std::string Line(const std::string& part) const {
    for (const auto& l : lines_)
      if (l.find(part) != std::string::npos) return l;
    ADD_FAILURE() << "no report line holds " << part;
    return {};
  }

  test::Sandbox box_;
  TDatabase db_;
  TextTable texts_ = Texts();
  TScoreTable scores_{};
  std::vector<std::string> lines_;
};

TEST_F(ReportClickTest, CaretColumnsSelectTitleOrFoundryName) {
  const std::string hit = Line(" %  Garamond <ita> (Adobe)");
  ASSERT_EQ(hit, " 97.53 %  Garamond <ita> (Adobe)");
  const std::string total = Line(" all ");
  const std::string partial = Line("Futura");
  const std::string umlaut = Line("Fraktür");
  struct Case {
    std::string line;
    int column;
    int mode;
    std::string selected;
  } cases[] = {
      {hit, 0, 0, ""},
      {hit, 9, 0, ""},                    // between the percent sign and the title
      {hit, 10, 1, "Garamond <ita>"},     // before the title's first character
      {hit, 17, 1, "Garamond <ita>"},
      {hit, 24, 1, "Garamond <ita>"},     // right after the title
      {hit, 25, 0, ""},                   // before the parenthesis
      {hit, 26, 2, "Adobe"},              // before the foundry name
      {hit, 31, 2, "Adobe"},              // before the closing parenthesis
      {hit, 32, 0, ""},                   // the line's end
      {total, 20, 1, "Garamond <ita>"},
      {total, 33, 2, "Adobe"},
      {partial, 20, 1, "Futura"},
      {partial, 30, 2, "Bitstream"},
      {umlaut, 14, 1, "Fraktür"},         // columns count characters, not bytes
      {umlaut, 19, 2, "Adobe"},
  };
  for (const Case& c : cases) {
    const TReportClick click = ReportClickAt(c.line, c.column, texts_);
    EXPECT_EQ(click.Mode, c.mode) << c.line << " @" << c.column;
    if (c.mode != 0) {
      EXPECT_EQ(CharRange(c.line, click.SelStart, click.SelLength), c.selected)
          << c.line << " @" << c.column;
    }
  }
}

TEST_F(ReportClickTest, LinesWithoutTitleAndFoundryAreNotClickable) {
  const std::vector<std::string> lines = {
      "page.bmp", "", "Compare with character: A", "Conclusion",
      Line("Gill Sans <bol>"),   // unknown foundry code: no parentheses
      " 90.00 %  (Adobe)",       // nothing between the percent sign and the name
      " 90.00 %  A ()",          // nothing inside the parentheses
  };
  for (const std::string& line : lines) {
    const int n = static_cast<int>(line.size());
    for (int column = 0; column <= n; ++column) {
      const TReportClick click = ReportClickAt(line, column, texts_);
      EXPECT_EQ(click.Mode, 0) << line << " @" << column;
      EXPECT_EQ(click.FoundryCode, "") << line;
    }
  }
}

TEST_F(ReportClickTest, ClickableLinesRememberTheFoundryCode) {
  // Also a click outside both parts: a clickable line always sets the code.
  EXPECT_EQ(ReportClickAt(Line("Garamond <ita> (Adobe)"), 25, texts_).FoundryCode, "ADO");
  EXPECT_EQ(ReportClickAt(Line("Futura"), 20, texts_).FoundryCode, "BIT");
  // A shortest title of one character still counts.
  const TReportClick shortest = ReportClickAt(" 90.00 %  A (bitstream)", 10, texts_);
  EXPECT_EQ(shortest.Mode, 1);
  EXPECT_EQ(shortest.SelLength, 1);
  EXPECT_EQ(shortest.FoundryCode, "BIT");  // names compare without regard to case
  const TReportClick unknown = ReportClickAt(" 90.00 %  Foo (Nowhere)", 16, texts_);
  EXPECT_EQ(unknown.Mode, 2);
  EXPECT_EQ(unknown.FoundryCode, "");
}

TEST(ReportTitleEntryTest, StyleMarksGiveNameAndStyle) {
  struct Case {
    std::string title, name;
    char style;
  } cases[] = {
      {"Garamond <ita>", "Garamond", '2'},
      {"Gill Sans <bol>", "Gill Sans", '1'},
      {"Futura <bol,ita>", "Futura", '3'},
      {"Futura", "Futura", ' '},
      // Each mark is tested on the whole title; the last one found decides.
      {"A <bol> B <ita>", "A <bol> B", '2'},
      {"A <ita> B <bol>", "A", '2'},
      {std::string(60, 'x'), std::string(49, 'x'), ' '},
  };
  for (const Case& c : cases) {
    const TFontEntry e = ReportTitleEntry(c.title, "ADO");
    EXPECT_EQ(e.Name, c.name) << c.title;
    EXPECT_EQ(e.Style, c.style) << c.title;
    EXPECT_EQ(e.Code, "ADO");
  }
}

// The sorted catalogue is searched; the stored record (with its picture
// number) comes back.
class FindReportFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string idx;
    for (int i = 0; i < 9; ++i) {
      const FontRecord r = EncodeFontRecord(entries_[static_cast<std::size_t>(i)]);
      idx.append(r.begin(), r.end());
    }
    box_.writeFile("FONTLIST.IDX", idx);
    db_.SetDataDirectory(box_.str());
    ASSERT_TRUE(db_.RebuildSortedCatalogue());
  }

  std::vector<TFontEntry> entries_ = {
      {"Zapf", "ADO", 11, ' '},     {"Baskerville", "BIT", 12, '1'}, {"Arial", "MON", 13, ' '},
      {"Garamond", "ADO", 14, '2'}, {"Garamond", "ADO", 15, ' '},    {"Garamond", "ADO", 16, '3'},
      {"Futura", "BIT", 17, ' '},   {"Optima", "LIN", 18, '1'},      {"Aachen", "ITC", 19, ' '},
  };
  test::Sandbox box_;
  TDatabase db_;
};

TEST_F(FindReportFontTest, EveryCatalogueTitleIsFoundIncludingTheFirstAndLast) {
  for (const TFontEntry& e : entries_) {
    const std::optional<TFontEntry> found = FindReportFont(db_, EntryTitle(e), e.Code);
    ASSERT_TRUE(found.has_value()) << EntryTitle(e);
    EXPECT_EQ(found->PictureNumber, e.PictureNumber) << EntryTitle(e);
  }
  // The first and the last record of the sorted catalogue among them.
  EXPECT_EQ(FindReportFont(db_, "Aachen", "ITC")->PictureNumber, 19);
  EXPECT_EQ(FindReportFont(db_, "Zapf", "ADO")->PictureNumber, 11);
}

TEST_F(FindReportFontTest, NothingWithoutCodeOrSortedCatalogueOrEntry) {
  EXPECT_FALSE(FindReportFont(db_, "Garamond <ita>", "").has_value());
  EXPECT_FALSE(FindReportFont(db_, "Garamond <ita>", "BIT").has_value());   // other foundry
  EXPECT_FALSE(FindReportFont(db_, "Garamond <bol>", "ADO").has_value());   // other style
  EXPECT_FALSE(FindReportFont(db_, "Garamondo", "ADO").has_value());
  std::filesystem::remove(box_ / "FONTLIST.ALL");
  EXPECT_FALSE(FindReportFont(db_, "Garamond <ita>", "ADO").has_value());
}

}  // namespace
}  // namespace zor
