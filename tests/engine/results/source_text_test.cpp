/*
 * Checks the notes that tell a reader where a font can be had, under which licence, and which
 * other fonts share its design. The first test formats single sources without a database. The
 * fixture then joins a catalogue, twin groups and sources by font number, and its tests follow
 * those notes up to the lines appended to a report.
 */
#include "engine/results/source_text.h"

#include <gtest/gtest.h>

#include "engine/results/report_text.h"
#include "support/sandbox.h"

namespace zor {
namespace {

// Name and code are the same for each source made here, so in FontNotesTest they all belong to
// font 0.
TFontSource Source(FontSourceKind kind, const std::string& package, const std::string& family,
                   const std::string& licence) {
  TFontSource s;
  s.name = "EB Garamond";
  s.code = "GOO";
  s.kind = kind;
  s.package = package;
  s.family = family;
  s.licence = licence;
  return s;
}

TEST(SourceText, SaysWhereToGetAFontAndItsLicence) {
  struct Case {
    TFontSource source;
    const char* install;
    const char* text;
  };
  // The install command keeps the version, while the text drops it. An empty family falls back to
  // the font's name, and a plain font file has no command at all.
  const Case cases[] = {
      {Source(FontSourceKind::Debian, "fonts-ebgaramond", "", "OFL-1.1"), "apt install fonts-ebgaramond",
       "Install: apt install fonts-ebgaramond; Licence: OFL-1.1"},
      {Source(FontSourceKind::Fontsource, "@fontsource/eb-garamond@5.0.8", "EB Garamond", "OFL-1.1"),
       "npm install @fontsource/eb-garamond@5.0.8",
       "Google Fonts: EB Garamond (npm @fontsource/eb-garamond); Licence: OFL-1.1"},
      {Source(FontSourceKind::Fontsource, "@fontsource/eb-garamond", "", "unknown"),
       "npm install @fontsource/eb-garamond",
       "Google Fonts: EB Garamond (npm @fontsource/eb-garamond); Licence: unknown"},
      {Source(FontSourceKind::File, "", "", "GUST Font License"), "", "Font file; Licence: GUST Font License"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InstallCommand(c.source), c.install) << c.text;
    EXPECT_EQ(SourceText(c.source, TextTable::Builtin()), c.text);
  }
  // The version starts at an "@" that is not the first character; the leading one marks an npm
  // scope and must survive.
  EXPECT_EQ(NpmPackageName("@fontsource/lato@5.0.1"), "@fontsource/lato");
  EXPECT_EQ(NpmPackageName("@fontsource/lato"), "@fontsource/lato");
  EXPECT_EQ(NpmPackageName("left-pad@1.3.0"), "left-pad");
}

// Three fonts: 0 and 2 one design; 0 from two sources, 1 from none.
class FontNotesTest : public ::testing::Test {
 protected:
  FontNotesTest() {
    std::string all;
    for (const char* name : {"EB Garamond", "Lato", "Garamond Copy"}) {
      std::string rec = name;
      // Pads the name to 49 columns; the 11 bytes added next complete a 60-byte record. A longer
      // name would be cut here.
      rec.resize(49, ' ');
      rec += " GOO    1\r\n";
      all += rec;
    }
    box.writeFile("FONTLIST.IDX", all);
    db.SetDataDirectory(box.str());
    twins = TTwinGroups({{TwinKind::SameDesign, {0, 2}}}, 3);
    TFontSource fs = Source(FontSourceKind::Fontsource, "@fontsource/eb-garamond@5.0.8", "EB Garamond", "OFL-1.1");
    sources = TFontSources({Source(FontSourceKind::Debian, "fonts-ebgaramond", "", "OFL-1.1"), fs});
  }
  test::Sandbox box;
  TDatabase db;
  TTwinGroups twins;
  TFontSources sources;
};

TEST_F(FontNotesTest, TwinsThenEverySourceOfTheFontsShown) {
  const TextTable& t = TextTable::Builtin();
  const std::vector<std::string> expected = {
      "EB Garamond: Same design as Garamond Copy",
      "EB Garamond: Install: apt install fonts-ebgaramond; Licence: OFL-1.1",
      "EB Garamond: Google Fonts: EB Garamond (npm @fontsource/eb-garamond); Licence: OFL-1.1"};
  // Two fonts are shown, so each line starts with the name of its font. Lato has neither twin nor
  // source and adds nothing.
  EXPECT_EQ(FontNoteLines(db, twins, sources, {0, 1}, t), expected);
  EXPECT_TRUE(FontNoteLines(db, TTwinGroups(), TFontSources(), {0, 1, 2}, t).empty());
  EXPECT_TRUE(SourceLines(db, sources, {1, 2}, t).empty());
}

TEST_F(FontNotesTest, TheReportAddsThemAfterItsLinesForTheConclusionShown) {
  const TextTable& t = TextTable::Builtin();
  TReportConclusion conclusion;
  conclusion.CharsWithHits = 1;
  conclusion.Entries = {{1, 0.1, 1}, {0, 0.2, 1}};
  // Font 1 ranks first but has no notes. Font 0 gives one twin line and two source lines, which
  // with the leading blank makes four. A limit of one entry leaves just font 1, and then the blank
  // is dropped too.
  const std::vector<std::string> notes = ReportNoteLines(conclusion, {10, 6}, db, twins, sources, t);
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_EQ(notes[0], "");
  EXPECT_EQ(notes[1], "EB Garamond: Same design as Garamond Copy");
  // Only the entries the report lists.
  EXPECT_TRUE(ReportNoteLines(conclusion, {10, 1}, db, twins, sources, t).empty());
  EXPECT_TRUE(ReportNoteLines(conclusion, {10, 6}, db, TTwinGroups(), TFontSources(), t).empty());
}

}  // namespace
}  // namespace zor
