// Window tests of the report window: its text, clicks on titles and
// foundry names, printing, and the commands that open and rebuild it, over
// a small database of the installed DejaVu Sans fonts.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/text_table.h"
#include "engine/core/errors.h"
#include "engine/core/picture.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/database/font_sources.h"
#include "engine/database/foundries.h"
#include "engine/database/twin_groups.h"
#include "engine/results/report_text.h"
#include "engine/scan/text_segmentation.h"
#include "engine/scan/threshold.h"
#include "gui/app/error_box.h"
#include "gui/app/main_form.h"
#include "gui/app/option_dialog.h"
#include "gui/recognition/tool_palette.h"
#include "gui/app/zor_app.h"
#include "gui/results/report_form.h"
#include "gui/scan/pel_pic.h"
#include "gui/scan/scan_form.h"
#include "platform/qt/image_io.h"
#include "support/child_process.h"
#include "support/sandbox.h"

#include "gui_fixtures.h"

namespace zor {
namespace {

class ReportTest : public test::DejaVuDatabaseFixture {
 protected:
  static void SetUpTestSuite() {
    StartOnDatabase([](const std::string& dir) {
      // A description picture for the foundry code of every font.
      MonoBitmap b(30, 20);
      b.fillRect(2, 2, 20, 10, true);
      SavePictureBmp(Picture(b), dir + "TEXT/DJV.BMP");
      // The report alone, as printed without notes; the notes beside it
      // are tested over a database of their own.
      std::filesystem::remove(dir + kSourcesFileName);
      std::filesystem::remove(dir + kTwinsFileName);
    });
  }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DejaVuDatabaseFixture::SetUp());
    App().session->Finder().ResetSlots();
    App().numHitsPerChar = 10;
    App().numConclusion = 6;
  }

  // Score lists for the given characters: every font, font k at distance
  // 0.01 * (k + 1) + 0.001 * ch; then the conclusion drawn from them.
  static void FillScores(const std::string& chars, int fonts) {
    TPatternFinder& f = App().session->Finder();
    f.ClearAllScores();
    for (const char c : chars)
      for (int k = 0; k < fonts; ++k)
        f.InsertScore(CharIndex(c), k, 0.01 * (k + 1) + 0.001 * CharIndex(c), kSearchPositions);
    f.BuildConclusion();
  }

  static TReportForm* OpenReport() {
    App().mainForm->WindowReportItemClick();
    auto* report = qobject_cast<TReportForm*>(App().reportWindow);
    if (report) {
      auto* sub = qobject_cast<QMdiSubWindow*>(report->parentWidget());
      if (sub) sub->resize(900, 600);
      QApplication::processEvents();
    }
    return report;
  }

  static std::vector<std::string> MemoLines(const TReportForm& r) {
    std::vector<std::string> out;
    for (QTextBlock b = r.Memo()->document()->begin(); b.isValid(); b = b.next())
      out.push_back(b.text().toStdString());
    return out;
  }

  static std::vector<std::string> Expected() {
    const TPatternFinder& f = App().session->Finder();
    TReportConclusion c;
    c.CharsWithHits = f.CharsWithHits();
    for (int k = 0; k < f.Count(); ++k) c.Entries.push_back({f.Entry(k).Font, f.Entry(k).Distance, f.Entry(k).CharCount});
    std::optional<std::string> header;
    if (App().currentScan) header = App().currentScan->windowTitle().toStdString();
    return BuildReportText(header, f.ScoreTable(), c, {App().numHitsPerChar, App().numConclusion},
                           App().database, TextTable::Builtin());
  }

  // Double clicks the report text at a column of the first line holding
  // `part`; the caret is put there first unless placeCaret is false (the
  // text's selection and caret then stay as they are until the click).
  static void DoubleClickAt(TReportForm& r, const QString& part, int offsetInPart, bool placeCaret = true) {
    const QString text = r.Memo()->toPlainText();
    const int start = static_cast<int>(text.indexOf(part));
    ASSERT_GE(start, 0) << part.toStdString();
    QTextCursor c(r.Memo()->document());
    c.setPosition(start + offsetInPart);
    if (placeCaret) {
      r.Memo()->setTextCursor(c);
      r.Memo()->ensureCursorVisible();
    }
    QApplication::processEvents();
    const QRect caret = r.Memo()->cursorRect(c);
    // Just right of the caret: inside the character after it. The platform
    // sends press, release, double click, release.
    const QPoint at(caret.left() + 2, caret.center().y());
    QWidget* vp = r.Memo()->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, at);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at);
    QTest::mouseDClick(vp, Qt::LeftButton, {}, at);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at);
    QApplication::processEvents();
  }
};

// One page identified in the windows (wand clicks, typed letters, Result)
// and by zorbalin-cli with clicks at the same points: the same report, but
// for its header (the window's caption there, the file's name here). A
// grey page is made black and white by brightness first (Edit/Black and
// white; --threshold auto) and its characters measured on the grey levels
// alike: the same 64 values as a session of the page's own gives them.
TEST_F(ReportTest, TheWindowsAndTheCommandLineReportAlike) {
  const struct Case {
    const char* file;
    QStringList render;  // zorbalin-render's options
    bool grey;
  } cases[] = {
      {"alike.pbm", {QStringLiteral("--cell"), QStringLiteral("140")}, false},
      {"alike-grey.pgm", {QStringLiteral("--cell"), QStringLiteral("48"), QStringLiteral("--grey"),
                          QStringLiteral("--aa")}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    App().mainForm->WindowCloseAllItemClick();
    const std::string page = (*box / c.file).string();
    const QString bin = QFileInfo(QStringLiteral(ZORBALIN_CLI_PATH)).absolutePath();
    ASSERT_TRUE(test::RunTool(bin + QStringLiteral("/zorbalin-render"),
                              QStringList{QStringLiteral("--font"), QStringLiteral("DejaVu Sans")} + c.render +
                                  QStringList{QStringLiteral("bdqk"), QString::fromStdString(page)}));
    const Picture picture = LoadPicture(page);
    ASSERT_EQ(picture.isMonochrome(), !c.grey);
    const MonoBitmap ink = c.grey ? MakeInk(picture.colour(), ThresholdChoice{}) : picture.mono();
    const std::vector<TSegmentedGlyph> glyphs = SegmentCharacters(ink);
    ASSERT_EQ(glyphs.size(), 4u);
    const std::string letters = "bdqk";

    App().mainForm->OpenScanFile(QString::fromStdString(page));
    ASSERT_NE(App().currentScan, nullptr);
    QApplication::processEvents();
    if (c.grey) {
      App().mainForm->Action("BlackWhiteItem")->trigger();
      ASSERT_TRUE(App().currentScan->picture().isMonochrome());
      ASSERT_EQ(App().currentScan->picture().mono(), ink);
    }
    App().palette->SelectTool(0);  // the wand
    std::vector<std::string> args = {"identify", page, "--data", dbDir, "--hits", "10", "--conclusion", "6"};
    if (c.grey) args.insert(args.end(), {"--threshold", "auto"});
    // The command line's road, in this process, for the characters' values.
    TIdentificationSession own(App().database);
    own.SetPage(picture);
    if (c.grey) own.MakePageInk(ThresholdChoice{});
    own.SetFeatureMode(c.grey ? TFeatureMode::Grey : TFeatureMode::Binary);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const TPoint seed = glyphs[i].seeds.front();
      QTest::mouseClick(App().currentScan->image(), Qt::LeftButton, {}, QPoint(seed.x, seed.y));
      ASSERT_TRUE(App().marked.HasMarkedCharacter()) << letters[i];
      App().palette->CharKeyPress(letters[i]);
      args.push_back("--mark");
      args.push_back(std::to_string(seed.x) + "," + std::to_string(seed.y) + "=" + letters[i]);
      own.ClickInk(seed.x, seed.y, scReplace);
      ASSERT_EQ(own.Name(CharIndex(letters[i])), srDone);
    }
    const TIdentificationSession& session = *App().session;
    ASSERT_EQ(session.Named().size(), glyphs.size());
    for (const TNamedCharacter& n : session.Named()) {
      EXPECT_EQ(n.grey, c.grey) << IndexChar(n.index);
      EXPECT_EQ(session.Finder().Slot(n.index).Features, own.Finder().Slot(n.index).Features)
          << IndexChar(n.index);
    }
    App().palette->ResultButtonClick();
    TReportForm* report = OpenReport();
    ASSERT_NE(report, nullptr);
    const std::vector<std::string> windows = MemoLines(*report);

    test::ChildOptions options;
    options.configDir = (*box / "cli-config").string();
    const test::ChildOutcome cli = test::RunChild(ZORBALIN_CLI_PATH, args, options);
    ASSERT_EQ(cli.code, 0) << cli.err;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < cli.out.size()) {
      const std::size_t nl = cli.out.find('\n', start);
      lines.push_back(cli.out.substr(start, nl - start));
      start = nl == std::string::npos ? cli.out.size() : nl + 1;
    }
    ASSERT_GE(windows.size(), 3u);
    ASSERT_EQ(lines.size(), windows.size());
    EXPECT_EQ(lines[0], page);
    EXPECT_EQ(windows[0], App().currentScan->windowTitle().toStdString());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
              std::vector<std::string>(windows.begin() + 1, windows.end()));
  }
}

// Edit / Find characters reads a black-and-white page and names what it
// reads in the palette; Result then runs on them.
TEST_F(ReportTest, FindCharactersNamesWhatTheReaderReads) {
  const std::string page = (*box / "found.pbm").string();
  const QString bin = QFileInfo(QStringLiteral(ZORBALIN_CLI_PATH)).absolutePath();
  ASSERT_TRUE(test::RunTool(bin + QStringLiteral("/zorbalin-render"),
                            {QStringLiteral("--font"), QStringLiteral("DejaVu Sans"), QStringLiteral("--cell"),
                             QStringLiteral("90"), QStringLiteral("Jackdaws love my big sphinx"),
                             QString::fromStdString(page)}));
  App().mainForm->OpenScanFile(QString::fromStdString(page));
  ASSERT_NE(App().currentScan, nullptr);
  QAction* find = App().mainForm->Action("FindCharactersItem");
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
  ClearLastErrorMessage();
  find->trigger();
  ASSERT_TRUE(LastErrorMessage().isEmpty()) << LastErrorMessage().toStdString();
  const TIdentificationSession& session = *App().session;
  EXPECT_GE(session.Finder().StoredCharCount(), 12);
  for (const TNamedCharacter& n : session.Named()) {
    EXPECT_EQ(n.source, TNameSource::Ocr);
    EXPECT_NE(std::string("Jackdawslovemybigsphinx").find(IndexChar(n.index)), std::string::npos)
        << IndexChar(n.index);
  }
  EXPECT_TRUE(App().palette->ResultEnabled());
  App().palette->ResultButtonClick();
  ASSERT_GT(session.Finder().Count(), 0);
  EXPECT_EQ(App().database.ReadFontEntry(session.Finder().Entry(0).Font).Name, "DejaVu Sans");
}

TEST_F(ReportTest, ReportCommandWithEmptyConclusionOnlyClosesTheOpenReport) {
  FillScores("ab", 3);
  TReportForm* report = OpenReport();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->windowTitle().toStdString(), LoadText(1004));
  EXPECT_EQ(SubWindowsTitled(QString::fromStdString(LoadText(1004))), 1);

  App().session->Finder().ClearAllScores();
  App().session->Finder().BuildConclusion();
  ASSERT_EQ(App().session->Finder().Count(), 0);
  App().mainForm->WindowReportItemClick();
  EXPECT_EQ(App().reportWindow, nullptr);
  EXPECT_EQ(SubWindowsTitled(QString::fromStdString(LoadText(1004))), 0);
}

TEST_F(ReportTest, TextIsTheReportOfTheLastSearchAndFollowsTheOptions) {
  App().mainForm->FileNewItemClick();  // its caption heads the report
  ASSERT_NE(App().currentScan, nullptr);
  FillScores("aB7", 13);
  TReportForm* report = OpenReport();
  ASSERT_NE(report, nullptr);
  const std::vector<std::string> lines = MemoLines(*report);
  EXPECT_EQ(lines, Expected());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], App().currentScan->windowTitle().toStdString());
  EXPECT_EQ(lines[1], "");

  // Options OK with one hit per character and two conclusion fonts.
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dlg = qobject_cast<TOptionDlg*>(QApplication::activeModalWidget());
    if (!dlg) return;
    poll.stop();
    dlg->HitsBox()->setCurrentIndex(0);
    dlg->ConclusionBox()->setCurrentIndex(1);
    dlg->OkButton()->click();
  });
  poll.start();
  App().mainForm->FileOptionsItemClick();
  ASSERT_EQ(App().numHitsPerChar, 1);
  ASSERT_EQ(App().numConclusion, 2);
  const std::vector<std::string> rebuilt = MemoLines(*report);
  EXPECT_EQ(rebuilt, Expected());
  EXPECT_LT(rebuilt.size(), lines.size());
}

TEST_F(ReportTest, DoubleClickOnATitleOpensThatFontsPicture) {
  // The first font of the sorted catalogue, found in every character.
  const TFontEntry first = App().database.ReadSortedEntry(0);
  const std::int32_t font = App().database.FindFontEntry(first, false);
  ASSERT_GE(font, 0);
  TPatternFinder& f = App().session->Finder();
  f.ClearAllScores();
  f.InsertScore(CharIndex('a'), font, 0.01, kSearchPositions);
  f.InsertScore(CharIndex('a'), (font + 1) % 13, 0.02, kSearchPositions);
  f.BuildConclusion();
  TReportForm* report = OpenReport();
  ASSERT_NE(report, nullptr);
  const QString title = QString::fromStdString(EntryTitle(first)) + QStringLiteral(" (");
  const QString caption = QString::fromStdString(EntryDisplayText(first));
  ASSERT_EQ(SubWindowsTitled(caption), 0);

  // A click on the similarity opens nothing.
  DoubleClickAt(*report, QStringLiteral(" %  ") + title, 0);
  EXPECT_EQ(report->LastClick().Mode, 0);
  EXPECT_EQ(SubWindowsTitled(caption), 0);

  DoubleClickAt(*report, title, 3);
  EXPECT_EQ(report->LastClick().Mode, 1);
  EXPECT_EQ(report->Memo()->textCursor().selectedText(), QString::fromStdString(EntryTitle(first)));
  EXPECT_EQ(SubWindowsTitled(caption), 1);
}

TEST_F(ReportTest, DoubleClickOnAFoundryNameOpensItsPictureOnce) {
  FillScores("x", 2);
  TReportForm* report = OpenReport();
  ASSERT_NE(report, nullptr);
  const TFontEntry e = App().database.ReadFontEntry(0);
  const QString name = QString::fromStdString(FoundryName(e.Code));
  ASSERT_FALSE(name.isEmpty());
  DoubleClickAt(*report, QStringLiteral("(") + name, 2);
  EXPECT_EQ(report->LastClick().Mode, 2);
  EXPECT_EQ(report->LastClick().FoundryCode, e.Code);
  EXPECT_EQ(report->Memo()->textCursor().selectedText(), name);
  EXPECT_EQ(SubWindowsTitled(name), 1);
  App().mainForm->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(report->parentWidget()));
  DoubleClickAt(*report, QStringLiteral("(") + name, 4);
  EXPECT_EQ(SubWindowsTitled(name), 1);
  EXPECT_EQ(App().mainForm->mdiArea()->currentSubWindow()->windowTitle(), name);
}

// With all the text selected (Ctrl+A) a double click still opens what is
// under the pointer, a title or a foundry name, as on unselected text.
TEST_F(ReportTest, DoubleClickOverSelectedTextOpensWhatIsUnderThePointer) {
  FillScores("x", 2);
  TReportForm* report = OpenReport();
  ASSERT_NE(report, nullptr);
  const TFontEntry e = App().database.ReadFontEntry(0);
  const QString title = QString::fromStdString(EntryTitle(e)) + QStringLiteral(" (");
  const QString caption = QString::fromStdString(EntryDisplayText(e));
  const QString foundry = QString::fromStdString(FoundryName(e.Code));
  const struct {
    QString part, opened, selected;
    int mode;
  } cases[] = {{title, caption, QString::fromStdString(EntryTitle(e)), 1},
               {QStringLiteral("(") + foundry, foundry, foundry, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened.toStdString());
    App().mainForm->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(report->parentWidget()));
    report->Memo()->setFocus();
    QTest::keyClick(report->Memo(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(report->Memo()->textCursor().selectedText().size(), report->Memo()->toPlainText().size());
    DoubleClickAt(*report, c.part, 3, false);
    EXPECT_EQ(report->LastClick().Mode, c.mode);
    EXPECT_EQ(report->Memo()->textCursor().selectedText(), c.selected);
    EXPECT_EQ(SubWindowsTitled(c.opened), 1);
  }
}

// Pages in a PDF file written by Qt: one page object each.
int PdfPages(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QString pdf = QString::fromLatin1(f.readAll());
  return static_cast<int>(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
}

TEST_F(ReportTest, LongReportContinuesOnNewPages) {
  App().numHitsPerChar = 40;
  FillScores("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 13);
  TReportForm* report = OpenReport();
  ASSERT_NE(report, nullptr);
  const int n = report->Memo()->document()->blockCount();
  ASSERT_EQ(static_cast<std::size_t>(n), Expected().size());

  auto printTo = [&](const QString& file, int& pageHeight, int& lineHeight) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    pageHeight = printer.height();
    lineHeight = TReportForm::PrintLineHeight(printer);
    return report->PrintReport(printer);
  };
  const QString pdf = QString::fromStdString((*box / "report.pdf").string());
  int pageHeight = 0, lineHeight = 0;
  const int pages = printTo(pdf, pageHeight, lineHeight);
  ASSERT_GT(lineHeight, 0);
  // Lines whose top is above the page height fit on a page.
  const int perPage = (pageHeight + lineHeight - 1) / lineHeight;
  ASSERT_GT(n, 2 * perPage) << "the report should fill more than two pages";
  EXPECT_EQ(pages, (n + perPage - 1) / perPage);
  EXPECT_EQ(PdfPages(pdf), pages);

  // At the boundary: a full page is one page, one line more breaks.
  for (const int lines : {perPage, perPage + 1}) {
    QStringList text;
    for (int i = 0; i < lines; ++i) text << QStringLiteral("line %1").arg(i);
    report->Memo()->setPlainText(text.join(QLatin1Char('\n')));
    const QString file = QString::fromStdString((*box / ("edge" + std::to_string(lines) + ".pdf")).string());
    EXPECT_EQ(printTo(file, pageHeight, lineHeight), lines == perPage ? 1 : 2);
    EXPECT_EQ(PdfPages(file), lines == perPage ? 1 : 2);
  }
}

TEST_F(ReportTest, PrintingToAnUnwritableFileIsAnError) {
  FillScores("a", 2);
  TReportForm* report = OpenReport();
  ASSERT_NE(report, nullptr);
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString((*box / "missing/dir/x.pdf").string()));
  EXPECT_THROW(report->PrintReport(printer), ZorError);
}

}  // namespace
}  // namespace zor
