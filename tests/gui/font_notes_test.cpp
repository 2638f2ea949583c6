// Window tests of the notes on shown fonts (twins, sources, licences) in
// the result and report windows, over a small DejaVu Sans database whose
// SOURCES.TXT and TWINS.TXT the suite writes itself, and over the same
// database with those side files taken away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QFile>
#include <QTextBlock>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/database/font_sources.h"
#include "engine/database/twin_groups.h"
#include "engine/database/write_lock.h"
#include "engine/recognition/thresholds.h"
#include "engine/results/report_text.h"
#include "engine/results/result_view.h"
#include "engine/results/source_text.h"
#include "gui/app/main_form.h"
#include "gui/app/zor_app.h"
#include "gui/database/database_form.h"
#include "gui/results/font_notes_pane.h"
#include "gui/results/report_form.h"
#include "gui/results/result_form.h"
#include "support/sandbox.h"

#include "gui_fixtures.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Splitting keeps empty parts, so an empty text gives one empty string, not an empty vector, and
// "a\n" gives "a" and "". Comparing an empty text box with an empty list of notes would therefore
// fail.
std::vector<std::string> ToLines(const QString& text) {
  std::vector<std::string> out;
  for (const QString& l : text.split(QLatin1Char('\n'))) out.push_back(l.toStdString());
  return out;
}

// Here an empty list does give an empty vector, which the tests rely on when they compare a pane
// without lines with NotesOf. An element is taken whole and not split at line breaks.
std::vector<std::string> ToLines(const QStringList& list) {
  std::vector<std::string> out;
  for (const QString& l : list) out.push_back(l.toStdString());
  return out;
}

// Looks for a plain substring within a single line, so a part that runs over a line break is not
// found. An empty part is found in any line, while an empty vector gives false.
bool AnyLineHas(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The suite prepares the database once and records the font numbers in the static fields; SetUp
// checks them before each test. A test without side files holds a SideFilesAway for as long as it
// needs. The windows' notes are compared with what the engine's own functions give for the same
// fonts, and a few literal texts pin down the wording.
class FontNotesWindowTest : public test::DejaVuDatabaseFixture {
 protected:
  // Fonts of the fixture: regular and condensed one design with sources,
  // mono without any notes.
  static inline std::int32_t sans = -1, condensed = -1, mono = -1;

  static void SetUpTestSuite() {
    StartOnDatabase([](const std::string& dir) {
      // The build's own sources depend on the packages of this machine.
      fs::remove(dir + kSourcesFileName);
      // fs::remove only returns false when the file is not there, so the suite starts alike
      // whether or not the build left these files.
      fs::remove(dir + kTwinsFileName);
      const TDatabase db(dir);
      const std::vector<TFontEntry> entries = db.ReadFontEntries();
      // The position in the catalogue is the font number the conclusions and notes use. Style ' '
      // has to match too, since a bold entry may share the family name; -1 means the font is not
      // in the database.
      const auto find = [&](const std::string& name) {
        for (std::size_t i = 0; i < entries.size(); ++i)
          if (entries[i].Name == name && entries[i].Style == ' ') return static_cast<std::int32_t>(i);
        return std::int32_t{-1};
      };
      sans = find("DejaVu Sans");
      condensed = find("DejaVu Sans Condensed");
      mono = find("DejaVu Sans Mono");
      // Leaving here keeps at least one number at -1, so SetUp fails each test with a clear check.
      // Going on would index entries with -1.
      if (sans < 0 || condensed < 0 || mono < 0) return;
      // Held to the end of the lambda, so it covers both the sources and the twin file written
      // below.
      const TDatabaseWriteLock lock = TDatabaseWriteLock::Acquire(dir);
      // Sans gets two sources, condensed one under a package name of its own, and mono none. A
      // test can thus tell from the package name whose notes a window shows.
      AddFontSources(db, lock,
                     {MakeFontSource(entries[sans], {FontSourceKind::Debian, "fonts-dejavu-core", "", "Bitstream Vera"}),
                      MakeFontSource(entries[sans], {FontSourceKind::Fontsource, "@fontsource/dejavu-sans@5.0.1",
                                                     "DejaVu Sans", "Bitstream Vera"}),
                      MakeFontSource(entries[condensed],
                                     {FontSourceKind::Debian, "fonts-dejavu-extra", "", "Bitstream Vera"})});
      // The stream is a temporary, closed at the end of the statement, so the file is complete
      // before the lambda returns. min and max put the pair in ascending order whichever font
      // comes first in the catalogue: numbers 7 and 3 are written as 3, 7.
      std::ofstream(dir + kTwinsFileName)
          << FormatTwinGroups({{TwinKind::SameDesign, {std::min(sans, condensed), std::max(sans, condensed)}}}, {},
                              static_cast<std::int32_t>(entries.size()), 0.02);
    });
  }

  void SetUp() override {
    // A fatal failure in the base SetUp returns only from that function, so it has to be passed on
    // here. The two limits are set again for each test because the report test lowers
    // numConclusion to 1.
    ASSERT_NO_FATAL_FAILURE(DejaVuDatabaseFixture::SetUp());
    ASSERT_GE(sans, 0);
    ASSERT_GE(condensed, 0);
    ASSERT_GE(mono, 0);
    App().numHitsPerChar = 10;
    App().numConclusion = 6;
  }

  // Moves the side files out of the database while it lives, so the
  // windows meet a database as it was before they existed.
  class SideFilesAway {
   public:
    // fs::rename throws when a file is missing, so both side files must be in place and two of
    // these objects cannot live at the same time.
    SideFilesAway() {
      for (const char* name : {kSourcesFileName, kTwinsFileName}) fs::rename(dbDir + name, away_ / name);
    }
    // The body runs before away_ is destroyed, so the files have left the sandbox before it ends.
    ~SideFilesAway() {
      for (const char* name : {kSourcesFileName, kTwinsFileName}) fs::rename(away_ / name, dbDir + name);
    }

   private:
    test::Sandbox away_;
  };

  // Entries of one distance are tied; the classes colour them.
  static TConclusion Conclusion(const std::vector<TConclusionEntry>& entries) {
    TConclusion c;
    c.Count = static_cast<std::int16_t>(entries.size());
    c.CharsWithHits = 4;
    // Entries keep the order of the list and nothing sorts them here, so callers put the best
    // distance first. The list also has to fit into Entries, as the loop does not check it.
    for (std::size_t i = 0; i < entries.size(); ++i) c.Entries[i] = entries[i];
    return c;
  }

  // Both side files are loaded afresh on each call, so the result depends on whether a
  // SideFilesAway is alive at that moment.
  static std::vector<std::string> NotesOf(const std::vector<std::int32_t>& shown) {
    return FontNoteLines(App().database, TTwinGroups::Load(App().database), TFontSources::Load(App().database),
                         shown, TextTable::Builtin());
  }

  // Sans and mono tied at the top, condensed behind them.
  static TConclusion TwoTiedAndOneBehind() {
    return Conclusion({{sans, 0.01, 4, 0}, {mono, 0.01, 4, 0}, {condensed, 0.025, 4, 1}});
  }

  // Score lists of the three fonts in two characters, and their conclusion.
  static void FillScores() {
    TPatternFinder& f = App().session->Finder();
    f.ResetSlots();
    f.ClearAllScores();
    // The position starts again for each character, so in both 'a' and 'b' sans scores 0.01,
    // condensed 0.02 and mono 0.03. The conclusion is built last because it has to see all six
    // scores.
    for (const char c : {'a', 'b'}) {
      int position = 0;
      for (const std::int32_t font : {sans, condensed, mono})
        f.InsertScore(CharIndex(c), font, 0.01 * ++position, kSearchPositions);
    }
    f.BuildConclusion();
  }

  static TReportForm* OpenReport() {
    App().mainForm->WindowReportItemClick();
    auto* report = qobject_cast<TReportForm*>(App().reportWindow);
    if (report) QApplication::processEvents();
    return report;
  }

  // Goes by text blocks, one for each paragraph, so wrapping in a narrow window does not change
  // the result. An empty memo still has one block and gives one empty string.
  static std::vector<std::string> MemoLines(const TReportForm& r) {
    std::vector<std::string> out;
    for (QTextBlock b = r.Memo()->document()->begin(); b.isValid(); b = b.next())
      out.push_back(b.text().toStdString());
    return out;
  }
};

TEST_F(FontNotesWindowTest, ResultViewNotesTheTiedFontsBelowItsUnchangedText) {
  const TConclusion conclusion = TwoTiedAndOneBehind();
  const std::vector<std::string> memo =
      TResultView(conclusion, LoadThresholds()).MemoLines(App().database, TextTable::Builtin());
  TResultFrm result(conclusion, LoadThresholds());
  ASSERT_FALSE(result.ListViewShown());
  EXPECT_EQ(ToLines(result.Memo()->toPlainText()), memo);

  const TFontNotesPane* pane = result.NotesPane();
  ASSERT_FALSE(pane->isHidden());
  EXPECT_EQ(pane->Caption()->text().toStdString(), LoadText(text::kFontNotesCaption));
  const std::vector<std::string> notes = ToLines(pane->Lines());
  EXPECT_EQ(notes, NotesOf({sans, mono}));
  EXPECT_EQ(ToLines(pane->TextBox()->toPlainText()), notes);
  // The tied fonts' notes: the untied twin by name, both sources of sans.
  const std::string condensedTitle = EntryTitle(App().database.ReadFontEntry(condensed));
  EXPECT_TRUE(AnyLineHas(notes, LoadText(text::kSameDesignAs) + condensedTitle));
  EXPECT_TRUE(AnyLineHas(notes, "Install: apt install fonts-dejavu-core; Licence: Bitstream Vera"));
  EXPECT_TRUE(AnyLineHas(notes, "Google Fonts: DejaVu Sans (npm @fontsource/dejavu-sans)"));
  EXPECT_FALSE(AnyLineHas(notes, "fonts-dejavu-extra")) << "condensed is not shown in the result view";
  // The notes must not leak into the text. An empty note line would fail here as well, since it is
  // found in any memo line.
  for (const std::string& line : notes) EXPECT_FALSE(AnyLineHas(memo, line)) << line;

  // Without the side files: the same text, no pane, the window as laid out.
  const SideFilesAway away;
  TResultFrm plain(conclusion, LoadThresholds());
  EXPECT_EQ(plain.Memo()->toPlainText(), result.Memo()->toPlainText());
  EXPECT_TRUE(plain.NotesPane()->isHidden());
  // The result window was built while the side files existed and still has its pane, so the two
  // windows differ by the pane alone: its full height on top and no change of width.
  EXPECT_EQ(result.sizeHint().height(), plain.sizeHint().height() + pane->sizeHint().height());
  EXPECT_EQ(result.sizeHint().width(), plain.sizeHint().width());
}

TEST_F(FontNotesWindowTest, ListViewNotesTheSelectedFontAlone) {
  TResultFrm result(TwoTiedAndOneBehind(), LoadThresholds());
  result.SwitchButtonClick();
  ASSERT_TRUE(result.ListViewShown());
  const TFontNotesPane* pane = result.NotesPane();
  const struct Case {
    std::int32_t font;
    bool notes;
  } cases[] = {{condensed, true}, {mono, false}, {sans, true}};
  // The order matters: the pane is shown for condensed, has to hide for mono and has to come back
  // for sans.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    int row = -1;
    // The row is searched by font number, so the test does not depend on how the list is sorted.
    for (int i = 0; i < result.View().ListCount(); ++i)
      if (result.View().Entry(i).Font == c.font) row = i;
    ASSERT_GE(row, 0);
    result.ListBox()->setCurrentRow(row);
    EXPECT_EQ(pane->isHidden(), !c.notes);
    EXPECT_EQ(ToLines(pane->Lines()), NotesOf({c.font}));
  }
  // Back in the result view, the tied fonts' notes return.
  result.SwitchButtonClick();
  EXPECT_FALSE(pane->isHidden());
  EXPECT_EQ(ToLines(pane->Lines()), NotesOf({sans, mono}));
}

TEST_F(FontNotesWindowTest, PaneStaysHiddenWhereThereIsNothingToNote) {
  // The first two cases contain fonts that do have notes. In the first, sans is at 0.2 in class 4
  // and counts as no match; in the second, mono is alone at 0.01 and sans at 0.05 is not tied with
  // it.
  const struct Case {
    const char* what;
    TConclusion conclusion;
    bool sideFiles;
  } cases[] = {
      {"no match", Conclusion({{sans, 0.2, 4, 4}, {condensed, 0.21, 4, 4}}), true},
      {"best without notes", Conclusion({{mono, 0.01, 4, 0}, {sans, 0.05, 4, 1}}), true},
      {"database without side files", TwoTiedAndOneBehind(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the window, so it is destroyed after it: the window goes first, then the
    // side files return in time for the next case.
    std::optional<SideFilesAway> away;
    if (!c.sideFiles) away.emplace();
    TResultFrm result(c.conclusion, LoadThresholds());
    EXPECT_TRUE(result.NotesPane()->isHidden());
    EXPECT_TRUE(result.NotesPane()->Lines().isEmpty());
    if (result.View().HasList()) {
      result.SwitchButtonClick();
      for (int i = 0; i < result.ListBox()->count(); ++i) {
        result.ListBox()->setCurrentRow(i);
        // With side files present a selected row may rightly show notes, so only the database
        // without them is held to a hidden pane.
        if (!c.sideFiles) EXPECT_TRUE(result.NotesPane()->isHidden()) << i;
      }
    }
  }
}

int PdfPages(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  // Latin-1 maps each byte to one character, so binary streams in the file do no harm. The
  // lookahead counts "/Type /Page" but not "/Type /Pages", the node of the page tree. A file that
  // cannot be opened gives -1, which no expected count equals.
  const QString pdf = QString::fromLatin1(f.readAll());
  return static_cast<int>(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
}

TEST_F(FontNotesWindowTest, ReportNotesTheConclusionApartAndPrintsThemAfterTheText) {
  FillScores();
  std::vector<std::string> plainMemo;
  {
    const SideFilesAway away;
    TReportForm* report = OpenReport();
    ASSERT_NE(report, nullptr);
    plainMemo = MemoLines(*report);
    EXPECT_TRUE(report->NotesPane()->isHidden());
    EXPECT_EQ(report->PrintedLines(), plainMemo);
    // Closed while the side files are still away, so that the report opened below is not this one
    // made without notes.
    App().mainForm->WindowCloseAllItemClick();
  }
  TReportForm* report = OpenReport();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(MemoLines(*report), plainMemo);

  // The block starts with an empty line that separates the notes from the text in print. The pane
  // leaves it out, hence begin() + 1 below and the demand for at least two lines.
  const std::vector<std::string> block =
      ReportNoteLines(App().session->ReportConclusion(), {App().numHitsPerChar, App().numConclusion},
                      App().database, TTwinGroups::Load(App().database), TFontSources::Load(App().database),
                      TextTable::Builtin());
  ASSERT_GE(block.size(), 2u);
  EXPECT_EQ(block.front(), "");
  const TFontNotesPane* pane = report->NotesPane();
  EXPECT_FALSE(pane->isHidden());
  EXPECT_EQ(ToLines(pane->Lines()), std::vector<std::string>(block.begin() + 1, block.end()));
  // All three fonts are in the conclusion: the sources of both noted fonts.
  EXPECT_TRUE(AnyLineHas(block, "apt install fonts-dejavu-core"));
  EXPECT_TRUE(AnyLineHas(block, "apt install fonts-dejavu-extra"));
  std::vector<std::string> printed = plainMemo;
  printed.insert(printed.end(), block.begin(), block.end());
  EXPECT_EQ(report->PrintedLines(), printed);

  // A new search brings the notes of its own conclusion.
  App().numConclusion = 1;
  report->RebuildText();
  EXPECT_EQ(ToLines(pane->Lines()), NotesOf({App().session->Finder().Entry(0).Font}));

  // Printed by the main window's print command: a page full of text, then
  // the notes on a second page.
  const auto print = [&](const char* name) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = QString::fromStdString((*box / name).string());
    printer.setOutputFileName(file);
    const int perPage = (printer.height() + TReportForm::PrintLineHeight(printer) - 1) /
                        TReportForm::PrintLineHeight(printer);
    QStringList full;
    for (int i = 0; i < perPage; ++i) full << QStringLiteral("line %1").arg(i);
    report->Memo()->setPlainText(full.join(QLatin1Char('\n')));
    App().mainForm->PrintChild(report, printer);
    return PdfPages(file);
  };
  EXPECT_EQ(print("with-notes.pdf"), 2);
  const SideFilesAway away;
  // The rebuild drops the notes the pane still holds from before; without it the second print
  // would carry them too.
  report->RebuildText();
  EXPECT_EQ(print("without-notes.pdf"), 1);
}

// The database window's rows tell where to get their font in a tool tip.
TEST_F(FontNotesWindowTest, DatabaseRowsTellTheirSourcesInATip) {
  const TFontSources sources = TFontSources::Load(App().database);
  const auto open = [] {
    App().mainForm->WindowCloseAllItemClick();
    App().mainForm->WindowDatabaseItemClick();
    return qobject_cast<TDataBase*>(App().databaseWindow);
  };
  TDataBase* window = open();
  ASSERT_NE(window, nullptr);
  // Captures the window variable by reference, so after the second open() it reads the new window
  // and not the closed one.
  const auto tip = [&](int row) {
    return window->Grid()->model()->data(window->Grid()->model()->index(row, 0), Qt::ToolTipRole);
  };
  int noted = 0;
  for (int row = 0; row < window->RowCount(); ++row) {
    const TFontEntry e = window->RowEntry(row);
    SCOPED_TRACE(EntryDisplayText(e));
    std::vector<std::string> want;
    for (const TFontSource& s : sources.Of(e.Name, e.Code, e.Style)) want.push_back(SourceText(s, TextTable::Builtin()));
    EXPECT_EQ(window->RowSourceLines(row), want);
    // A row without sources has to give a null value, not a tip with empty text.
    EXPECT_EQ(tip(row).isNull(), want.empty());
    if (want.empty()) continue;
    ++noted;
    EXPECT_EQ(ToLines(tip(row).toString()), want);
    if (e.Name == "DejaVu Sans" && e.Style == ' ')
      EXPECT_TRUE(AnyLineHas(want, "Google Fonts: DejaVu Sans (npm @fontsource/dejavu-sans); Licence: Bitstream Vera"));
  }
  EXPECT_EQ(noted, 2);  // sans and condensed
  // The rows still show their catalogue text alone.
  EXPECT_EQ(window->Grid()->model()->data(window->Grid()->model()->index(0, 0)).toString().toStdString(),
            EntryDisplayText(window->RowEntry(0)));

  const SideFilesAway away;
  window = open();
  ASSERT_NE(window, nullptr);
  for (int row = 0; row < window->RowCount(); ++row) {
    EXPECT_TRUE(window->RowSourceLines(row).empty()) << row;
    EXPECT_TRUE(tip(row).isNull()) << row;
  }
}

}  // namespace
}  // namespace zor
