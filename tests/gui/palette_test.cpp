// Window tests of the tool palette, the result and character windows and the
// picture windows, over a small database built from installed DejaVu fonts.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "engine/app/text_table.h"
#include "engine/core/bmp_file.h"
#include "engine/database/database.h"
#include "engine/recognition/palette_layout.h"
#include "engine/scan/text_segmentation.h"
#include "gui/app/main_form.h"
#include "gui/app/error_box.h"
#include "gui/app/zor_app.h"
#include "gui/database/font_picture_form.h"
#include "gui/database/picture_windows.h"
#include "gui/recognition/char_grid.h"
#include "gui/recognition/one_char_form.h"
#include "gui/recognition/tool_grid.h"
#include "gui/recognition/tool_palette.h"
#include "gui/results/char_form.h"
#include "gui/results/result_form.h"
#include "platform/qt/image_io.h"
#include "support/sandbox.h"

#include "gui_fixtures.h"

namespace zor {
namespace {

// The green is the dark one; Qt::green is (0, 255, 0) and would not compare equal.
const QColor kQWhite(255, 255, 255), kQBlack(0, 0, 0), kQGreen(0, 128, 0), kQYellow(255, 255, 0),
    kQRed(255, 0, 0);

// The database as built, without foundry pictures.
class PaletteTest : public test::DejaVuDatabaseFixture {
 protected:
  // The palette and the session are shared by the whole suite, so stored characters, the current
  // character and the tool are put back before each test. The mask has one bit for each tool: 63
  // sets bits 0 to 5, tools 0 to 5. The wand is selected last, once it is surely enabled.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DejaVuDatabaseFixture::SetUp());
    App().session->Finder().ResetSlots();
    App().marked.ClearMarkedRect();
    palette().EnableTools(63, true);
    palette().SelectTool(0);
  }

  static TFrmTools& palette() { return *App().palette; }

  // A current character: a filled block of the given side (wide enough for
  // no size warning).
  static void SetCurrentCharacter(int side = 120) {
    // For side 120 the call gets 30, 15, 90 and 105, which leaves a margin of paper around the
    // block.
    MonoBitmap b(side, side);
    b.fillRect(side / 4, side / 8, side - side / 4, side - side / 8, true);
    App().marked.MarkedCharacter = b;
    App().marked.UpdateMarkedCharacter();
  }

  // Stores a character under c, provided its slot is empty: pressing the key of a stored character
  // clears it instead.
  static void Mark(char c) {
    SetCurrentCharacter();
    palette().CharKeyPress(c);
  }

  // Presses Result; a dialog that comes up is answered by clicking `answer`
  // of it ("yes" or "abort"). Returns whether the one-character dialog came.
  static bool PressResult(const char* answer = "abort") {
    // The click returns only when the whole command is over, dialog included, so the timer has to
    // be running first to answer from inside the dialog's event loop. If no dialog comes, the
    // timer finds nothing, asked stays false and the answer given is of no account.
    bool asked = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dlg = qobject_cast<TOneCharForm*>(QApplication::activeModalWidget());
      if (!dlg) return;
      asked = true;
      (std::string(answer) == "yes" ? dlg->YesButton() : dlg->CancelButton())->click();
    });
    poll.start();
    QTest::mouseClick(palette().ResultButton(), Qt::LeftButton);
    return asked;
  }
};

// ---------------------------------------------------------------- the palette itself

TEST_F(PaletteTest, StartsWithItsTextsAndResultDisabled) {
  EXPECT_EQ(palette().windowTitle().toStdString(), LoadText(1040));
  EXPECT_EQ(palette().width(), 105);
  EXPECT_TRUE(palette().windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(palette().ResultButton()->text().toStdString(), LoadText(1033));
  // Centred in the client width.
  EXPECT_EQ(palette().CharGrid()->geometry(), QRect(2, 92, 101, 306));
  // The left edge is half of what the grid leaves of the width: (105 - 99) / 2 = 3 here, and (105
  // - 101) / 2 = 2 for the character grid.
  EXPECT_EQ(palette().BtnGrid()->geometry(), QRect(3, 4, 99, 48));
  EXPECT_FALSE(palette().ResultEnabled());
  // The menu item is enabled and disabled together with the button, so the tests look at both.
  EXPECT_FALSE(App().mainForm->Action("Ergebnis1")->isEnabled());
  for (int ch = 0; ch < kCharCount; ++ch) {
    EXPECT_EQ(palette().CellBackground(ch), kQWhite) << ch;
    EXPECT_EQ(palette().CellLetterColour(ch), kQBlack) << ch;
  }
}

// The first key press stores the current character and uses it up; the second finds the slot
// filled and empties it. Cell colours, the Result button and its menu item must follow the slot
// both ways.
TEST_F(PaletteTest, TypingACharacterStoresAndClearsIt) {
  const int a = CharIndex('a');
  SetCurrentCharacter();
  QTest::keyClick(&palette(), Qt::Key_A, Qt::NoModifier);
  EXPECT_EQ(App().session->Finder().SlotState(a), chsMarked);
  EXPECT_FALSE(App().marked.HasMarkedCharacter());
  EXPECT_EQ(palette().CellBackground(a), kQBlack);
  EXPECT_EQ(palette().CellLetterColour(a), kQWhite);
  EXPECT_TRUE(palette().ResultEnabled());
  EXPECT_TRUE(App().mainForm->Action("Ergebnis1")->isEnabled());
  // What is drawn: the cell of "a" (row 7, column 0) is black.
  const QImage grid = palette().CharGrid()->grab().toImage();
  // The sample lies one pixel inside the cell's corner, clear of the letter drawn in white on the
  // black.
  const QRect cell = TCharGrid::CellRect(CellOfChar(a));
  EXPECT_EQ(QColor(grid.pixel(cell.topLeft() + QPoint(1, 1))), kQBlack);

  QTest::keyClick(&palette(), Qt::Key_A, Qt::NoModifier);
  EXPECT_EQ(App().session->Finder().SlotState(a), chsEmpty);
  EXPECT_EQ(palette().CellBackground(a), kQWhite);
  EXPECT_EQ(palette().CellLetterColour(a), kQBlack);
  EXPECT_FALSE(palette().ResultEnabled());
  EXPECT_FALSE(App().mainForm->Action("Ergebnis1")->isEnabled());
}

// Each key goes in by two ways, as a key event and straight into CharKeyPress, since a check in
// the event handler alone would not cover the second. The current character must survive, or a
// mistyped key would cost the user the marked glyph.
TEST_F(PaletteTest, KeysOutsideTheCharacterSetDoNothing) {
  const std::pair<int, QString> keysList[] = {
      {Qt::Key_Minus, QStringLiteral("-")},        {Qt::Key_Adiaeresis, QString(QChar(0xE4))},
      {Qt::Key_Space, QStringLiteral(" ")},        {Qt::Key_Exclam, QStringLiteral("!")},
      {Qt::Key_ssharp, QString(QChar(0xDF))},      {Qt::Key_unknown, QString(QChar(0x0430))}};
  for (const auto& [key, keys] : keysList) {
    SetCurrentCharacter();
    // Built by hand so that the event carries exactly the text given, whatever the key code.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, keys);
    QApplication::sendEvent(&palette(), &press);
    EXPECT_EQ(App().session->Finder().StoredCharCount(), 0) << keys.toStdString();
    EXPECT_TRUE(App().marked.HasMarkedCharacter()) << keys.toStdString();
    // The last text is a Cyrillic letter without a Latin-1 byte; Qt puts a question mark in its
    // place, which is no character of the set either.
    palette().CharKeyPress(keys.toLatin1().at(0));
    EXPECT_EQ(App().session->Finder().StoredCharCount(), 0) << keys.toStdString();
  }
  // A chord with Ctrl or Alt is no character either.
  QTest::keyClick(&palette(), Qt::Key_B, Qt::ControlModifier);
  // The loop left a current character waiting, so a B taken from the chord would have been stored
  // and counted here.
  EXPECT_EQ(App().session->Finder().StoredCharCount(), 0);
  EXPECT_FALSE(palette().ResultEnabled());
}

TEST_F(PaletteTest, ClickingCellsTogglesTheirCharacters) {
  // Any mouse button presses a cell.
  struct Case { char letter; int slot; Qt::MouseButton button; } cases[] = {
      {'B', 1, Qt::LeftButton}, {'z', 51, Qt::RightButton}, {'0', 52, Qt::LeftButton}, {'9', 61, Qt::MiddleButton}};
  // The slots run A to Z from 0, a to z from 26 and the digits from 52: 'z' is 26 + 25 = 51 and
  // '9' is 52 + 9 = 61. A new current character is needed each time because storing uses it up.
  for (const auto& c : cases) {
    SetCurrentCharacter();
    const QRect cell = TCharGrid::CellRect(CellOfChar(CharIndex(c.letter)));
    QTest::mouseClick(palette().CharGrid(), c.button, Qt::NoModifier, cell.center());
    EXPECT_EQ(App().session->Finder().SlotState(c.slot), chsMarked) << c.letter;
  }
  // A blank cell (row 6, column 2) and a grid line belong to no character.
  SetCurrentCharacter();
  // Cells are counted along the rows, four to a row, so row 6, column 2 is cell 6 * 4 + 2 = 26.
  QTest::mouseClick(palette().CharGrid(), Qt::LeftButton, Qt::NoModifier,
                    TCharGrid::CellRect(26).center());
  QTest::mouseClick(palette().CharGrid(), Qt::LeftButton, Qt::NoModifier, QPoint(24, 5));
  EXPECT_EQ(App().session->Finder().StoredCharCount(), 4);
  EXPECT_TRUE(App().marked.HasMarkedCharacter());
  // Clicking a stored character again clears it.
  QTest::mouseClick(palette().CharGrid(), Qt::LeftButton, Qt::NoModifier,
                    TCharGrid::CellRect(CellOfChar(1)).center());
  // A current character was still waiting at this click: a filled slot is cleared, not overwritten
  // with it.
  EXPECT_EQ(App().session->Finder().SlotState(1), chsEmpty);
}

TEST_F(PaletteTest, ToolsFollowEnablingAndClicks) {
  palette().SelectTool(1);
  ASSERT_EQ(palette().CurrentTool(), 1);
  // A colour picture disables polygon, rectangle and turn: the wand takes over.
  palette().EnableTools(38, false);
  // The mask 38 is 2 + 4 + 32, bits 1, 2 and 5, so tools 0, 3 and 4 keep their state. Tool 1 was
  // selected and has just been disabled; the selection may not stay on a disabled tool, so it
  // falls back to 0.
  EXPECT_EQ(palette().CurrentTool(), 0);
  EXPECT_TRUE(palette().ToolSelected(0));
  EXPECT_FALSE(palette().ToolSelected(1));
  for (int t : {1, 2, 5}) EXPECT_FALSE(palette().ToolEnabled(t)) << t;
  for (int t : {0, 3, 4}) EXPECT_TRUE(palette().ToolEnabled(t)) << t;

  // A disabled tool cell and the selected tool's cell change nothing.
  QTest::mouseClick(palette().BtnGrid(), Qt::LeftButton, Qt::NoModifier, TToolGrid::CellRect(2).center());
  QTest::mouseClick(palette().BtnGrid(), Qt::LeftButton, Qt::NoModifier, TToolGrid::CellRect(0).center());
  EXPECT_EQ(palette().CurrentTool(), 0);
  EXPECT_TRUE(palette().ToolSelected(0));
  // An enabled one is selected, and drawn inverted: its centre pixel differs
  // from the same place in the unselected wand cell.
  QTest::mouseClick(palette().BtnGrid(), Qt::RightButton, Qt::NoModifier, TToolGrid::CellRect(4).center());
  EXPECT_EQ(palette().CurrentTool(), 4) << "any button presses a tool cell";
  // Tool 4 was selected a moment ago. Moving on to 3 leaves 4 enabled but unselected, which the
  // two colour samples below depend on.
  QTest::mouseClick(palette().BtnGrid(), Qt::LeftButton, Qt::NoModifier, TToolGrid::CellRect(3).center());
  EXPECT_EQ(palette().CurrentTool(), 3);
  EXPECT_TRUE(palette().ToolSelected(3));
  EXPECT_FALSE(palette().ToolSelected(0));
  // One picture of the grid serves all the samples, so they show the same state: 3 selected, 4
  // plain, 5 disabled.
  const QImage g = palette().BtnGrid()->grab().toImage();
  const QColor selectedCorner = g.pixelColor(TToolGrid::CellRect(3).topLeft() + QPoint(1, 1));
  const QColor plainCorner = g.pixelColor(TToolGrid::CellRect(4).topLeft() + QPoint(1, 1));
  EXPECT_NE(selectedCorner, plainCorner);
  // A disabled tool is an empty cell: only the background colour.
  const QRect empty = TToolGrid::CellRect(5);
  // The corner of the plain cell gives the background colour, and the whole disabled cell must
  // match it, since a single leftover pixel of the tool's drawing would be wrong.
  for (int y = empty.top(); y <= empty.bottom(); ++y)
    for (int x = empty.left(); x <= empty.right(); ++x)
      ASSERT_EQ(g.pixelColor(x, y), plainCorner) << x << "," << y;
}

// ---------------------------------------------------------------- Result

TEST_F(PaletteTest, OneCharacterAsksFirstTwoDoNot) {
  // With one stored character the search has to be confirmed. Aborting leaves the slot at
  // chsMarked; with a second character the run starts at once and moves both slots to chsSearched.
  Mark('a');
  EXPECT_TRUE(PressResult("abort"));
  EXPECT_EQ(App().resultWindow, nullptr);
  EXPECT_EQ(App().session->Finder().SlotState(CharIndex('a')), chsMarked);  // not searched

  Mark('b');
  EXPECT_FALSE(PressResult("abort"));
  EXPECT_EQ(App().session->Finder().SlotState(CharIndex('a')), chsSearched);
  EXPECT_EQ(App().session->Finder().SlotState(CharIndex('b')), chsSearched);
}

TEST_F(PaletteTest, AbortKeepsThePreviousResultWindow) {
  Mark('a');
  Mark('b');
  ASSERT_FALSE(PressResult());
  ASSERT_NE(App().resultWindow, nullptr);
  // A guarded pointer, because the later run frees this window; it turns null by itself where a
  // plain pointer would dangle.
  QPointer<TResultFrm> first = App().resultWindow;
  palette().CharKeyPress('b');  // cleared: one stored character left
  // Clearing works on a searched character as on a marked one, so only 'a' is left and the dialog
  // comes again. Abort must come before anything of the old result is thrown away.
  EXPECT_TRUE(PressResult("abort"));
  EXPECT_EQ(App().resultWindow, first.data());
  EXPECT_TRUE(PressResult("yes"));
  EXPECT_TRUE(first.isNull());  // the new run freed the old window
  EXPECT_NE(App().resultWindow, nullptr);
}

// A run that fails (here the progress window, as a failed allocation would)
// shows the error and ends the command: no result window, though the closing
// step built a conclusion from what the first character found.
TEST_F(PaletteTest, AFailedRunShowsTheErrorAndNoResultWindow) {
  class FailingProgress : public IProgress {
   public:
    void Reset() override {}
    void SetMessage(const std::string& m) override {
      // The count is raised before the comparison, so the first message passes and the second one
      // throws, in the middle of the run.
      if (++messages == 2) throw std::runtime_error("the run failed");
      (void)m;
    }
    void SetMinimum(std::int32_t) override {}
    void SetMaximum(std::int32_t) override {}
    void SetPosition(std::int32_t) override {}
    void Step() override {}
    void SetBarColour(Rgb) override {}
    void SetBackgroundColour(Rgb) override {}
    void Show() override {}
    void Hide() override {}
    bool Aborted() const override { return false; }
    int messages = 0;
  } failing;
  Mark('a');
  Mark('b');
  // The hooks are copied and only the progress display is exchanged. They must be put back before
  // the test ends, because the finder lives on while failing is a local object.
  const TPatternFinderHooks hooks = App().session->Finder().Hooks();
  TPatternFinderHooks broken = hooks;
  broken.progress = &failing;
  App().session->Finder().SetHooks(broken);
  // Clears what an earlier test may have left, so that the text checked below comes from this run.
  ClearLastErrorMessage();
  PressResult();
  App().session->Finder().SetHooks(hooks);
  EXPECT_EQ(LastErrorMessage().toStdString(), "the run failed");
  // Hits from before the failure are still in the conclusion, so a missing result window is due to
  // the error and not to an empty result.
  EXPECT_GT(App().session->Finder().Count(), 0);
  EXPECT_EQ(App().resultWindow, nullptr);
}

// A line of text set in DejaVu Sans, named glyph by glyph.
TEST_F(PaletteTest, RealRunShowsTheBestFontInItsColour) {
  const QString page = QString::fromStdString((*box / "abc.pbm").string());
  const QString render = QFileInfo(QStringLiteral(ZORBALIN_CLI_PATH)).absolutePath() +
                         QStringLiteral("/zorbalin-render");
  ASSERT_TRUE(test::RunTool(render, {QStringLiteral("--font"), QStringLiteral("DejaVu Sans"),
                                     QStringLiteral("--cell"), QStringLiteral("160"),
                                     QStringLiteral("abcd"), page}));
  const Picture picture = zor::LoadPicture(page.toStdString());
  ASSERT_TRUE(picture.isMonochrome());
  const std::vector<TSegmentedGlyph> glyphs = SegmentCharacters(picture.mono());
  // Four glyphs in the order of the letters; with another number, letters[i] would name the wrong
  // ones.
  ASSERT_EQ(glyphs.size(), 4u);
  const char* letters = "abcd";
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const TRect& r = glyphs[i].box;
    // The glyph is cut out by its box and made the current character directly, so this test needs
    // no scan window and no wand.
    App().marked.MarkedCharacter = picture.mono().crop(r.Left, r.Top, r.Right, r.Bottom);
    App().marked.UpdateMarkedCharacter();
    ASSERT_TRUE(App().marked.HasMarkedCharacter());
    palette().CharKeyPress(letters[i]);
  }
  ASSERT_EQ(App().session->Finder().StoredCharCount(), 4);
  EXPECT_FALSE(PressResult());
  TResultFrm* result = App().resultWindow;
  ASSERT_NE(result, nullptr);

  const TPatternFinder& finder = App().session->Finder();
  // Entry 0 is the best font, and the memo, the colours and the picture below must all speak of
  // it.
  const TFontEntry best = App().database.ReadFontEntry(finder.Entry(0).Font);
  EXPECT_EQ(best.Name, "DejaVu Sans");
  EXPECT_EQ(best.Style, ' ');
  const QStringList memo = result->Memo()->toPlainText().split(QLatin1Char('\n'));
  ASSERT_GE(memo.size(), 2);
  EXPECT_EQ(memo[0].toStdString(), FormatSimilarity(finder.Entry(0).Distance));
  EXPECT_EQ(memo[1].toStdString(), "DejaVu Sans  (DejaVu Fonts Project)");
  EXPECT_EQ(result->MemoBackground(), kQGreen);
  EXPECT_EQ(result->windowTitle().toStdString(), LoadText(1032));
  // The palette colours every searched character by the best font's class
  // in that character alone: found in each list, so green or yellow.
  for (const char c : {'a', 'b', 'c', 'd'}) {
    // The class is asked for this one character, so a letter may be yellow although the result as
    // a whole is green. The letter's own colour changes with the cell to stay readable: white on
    // green, black on yellow.
    const int ch = CharIndex(c);
    const int matchClass = finder.CharMatchClass(ch, 0);
    EXPECT_LE(matchClass, 3) << c;
    const QColor want = matchClass == 0 ? kQGreen : kQYellow;
    EXPECT_EQ(palette().CellBackground(ch), want) << c;
    EXPECT_EQ(palette().CellLetterColour(ch), matchClass == 0 ? kQWhite : kQBlack) << c;
    const QImage grid = palette().CharGrid()->grab().toImage();
    EXPECT_EQ(grid.pixelColor(TCharGrid::CellRect(CellOfChar(ch)).topLeft() + QPoint(1, 1)), want) << c;
  }
  // The best font's picture is shown above.
  EXPECT_FALSE(result->ImageLabel()->pixmap().isNull());
  EXPECT_GT(result->ImageLabel()->pixmap().width(), 0);
  // The window is a child of the main window.
  EXPECT_NE(qobject_cast<QMdiSubWindow*>(result->parentWidget()), nullptr);

  // A double click on the picture opens the font picture window, once.
  QTest::mouseDClick(result->ImageLabel(), Qt::LeftButton);
  // Picture windows are known by their caption, the font's display text, so counting that caption
  // tells whether exactly one was opened.
  const QString caption = QString::fromStdString(EntryDisplayText(best));
  EXPECT_EQ(SubWindowsTitled(caption), 1);
}

// ---------------------------------------------------------------- result window views

TConclusion Conclusion(const std::vector<std::pair<double, int>>& entries) {
  // Makes a conclusion without a search. Each pair is a distance and a match class, given best
  // first; the entry's font number is its index. The 4 in each entry equals CharsWithHits.
  TConclusion c;
  c.Count = static_cast<std::int16_t>(entries.size());
  c.CharsWithHits = 4;
  for (std::size_t i = 0; i < entries.size(); ++i)
    c.Entries[i] = {static_cast<std::int32_t>(i), entries[i].first, 4,
                    static_cast<std::uint8_t>(entries[i].second)};
  return c;
}

TEST_F(PaletteTest, NotFoundViewHasOnlyTheRedText) {
  // Class 4 lies beyond the classes up to 3 that count as found, so with both entries at 4 there
  // is nothing to list. The window is held by pointer so that its end can be checked too.
  auto result = std::make_unique<TResultFrm>(Conclusion({{0.2, 4}, {0.21, 4}}), LoadThresholds());
  EXPECT_TRUE(result->NotFoundShown());
  EXPECT_EQ(result->NotFoundLabel()->text().toStdString(), LoadText(1022));
  // isHidden asks for the widget's own flag. isVisible would be false for the children of a window
  // that was never shown, and would prove nothing.
  EXPECT_FALSE(result->NotFoundLabel()->isHidden());
  EXPECT_TRUE(result->ScrollBox()->isHidden());
  EXPECT_TRUE(result->ButtonPanel()->isHidden());
  EXPECT_TRUE(result->Memo()->isHidden());
  EXPECT_TRUE(result->ListBox()->isHidden());
  EXPECT_EQ(result->ActiveControl(), nullptr);
  EXPECT_EQ(result->sizeHint().width(), result->NotFoundLabel()->sizeHint().width() + 16);
  EXPECT_EQ(App().resultWindow, result.get());
  // The window announces itself in App().resultWindow and must withdraw on destruction, or others
  // would reach a freed window.
  result.reset();
  EXPECT_EQ(App().resultWindow, nullptr);
}

TEST_F(PaletteTest, OneListedEntryHasNoSwitch) {
  // The similarities are 99.00 and 95.00. Four points behind is too far to be listed, while the
  // entry 1.5 points behind in the next test is listed. With one font there is nothing to switch
  // to.
  TResultFrm result(Conclusion({{0.01, 0}, {0.05, 1}}), LoadThresholds());
  EXPECT_FALSE(result.NotFoundShown());
  EXPECT_TRUE(result.SwitchButton()->isHidden());
  EXPECT_FALSE(result.SourceButton()->isHidden());
  EXPECT_EQ(result.ActiveControl(), result.SourceButton());
  // Called directly although the button is hidden: a click in the result view takes the same road,
  // so the method itself has to refuse.
  result.SwitchButtonClick();
  EXPECT_FALSE(result.ListViewShown());
  EXPECT_EQ(result.Memo()->toPlainText().split(QLatin1Char('\n')).size(), 2);
}

TEST_F(PaletteTest, SwitchingViewsReselectsTheRunnerUp) {
  // Three ties and a fourth 1.5 points behind.
  TResultFrm result(Conclusion({{0.01, 0}, {0.01, 0}, {0.01, 0}, {0.025, 1}}), LoadThresholds());
  const QStringList memo = result.Memo()->toPlainText().split(QLatin1Char('\n'));
  EXPECT_EQ(memo.size(), 4);  // one similarity line, three fonts
  // The similarity is (1 - distance) * 100, here (1 - 0.01) * 100 = 99.00, padded on the left to
  // six places.
  EXPECT_EQ(memo[0], QStringLiteral(" 99.00"));
  EXPECT_EQ(result.ActiveControl(), result.SwitchButton());
  EXPECT_EQ(result.SwitchButton()->text().toStdString(), LoadText(1031));

  result.SwitchButtonClick();
  EXPECT_TRUE(result.ListViewShown());
  EXPECT_EQ(result.ListBox()->count(), 4);
  // The runner-up is the first entry behind the ties for first place: rows 0 to 2 tie, so row 3 is
  // selected.
  EXPECT_EQ(result.ListBox()->currentRow(), 3);
  EXPECT_EQ(result.SelectedEntry(), 3);
  EXPECT_EQ(result.windowTitle().toStdString(), LoadText(1030));
  EXPECT_EQ(result.SwitchButton()->text().toStdString(), LoadText(1033));
  EXPECT_EQ(result.ActiveControl(), result.ListBox());

  // Row 1 is selected before leaving the list, so that finding row 3 again at the end shows a
  // fresh choice and not a remembered row.
  result.ListBox()->setCurrentRow(1);
  result.SwitchButtonClick();  // back to the result view
  EXPECT_FALSE(result.ListViewShown());
  EXPECT_EQ(result.SelectedEntry(), 0);
  EXPECT_EQ(result.windowTitle().toStdString(), LoadText(1032));
  // A click in the result view switches as the button does, to the runner-up.
  result.show();
  // The click goes to the viewport, the child widget in which a QPlainTextEdit receives its mouse
  // events.
  QTest::mouseClick(result.Memo()->viewport(), Qt::LeftButton);
  EXPECT_TRUE(result.ListViewShown());
  EXPECT_EQ(result.ListBox()->count(), 4);
  EXPECT_EQ(result.ListBox()->currentRow(), 3);
}

// The distances give 99.00 and 98.40. Class 0 alone does not make a row green: the second entry
// has it as well, but falls behind the best.
TEST_F(PaletteTest, ListRowsShowTheirColourSquare) {
  // Green best, a class-0 entry 0.6 below drawn yellow.
  TResultFrm result(Conclusion({{0.01, 0}, {0.016, 0}}), LoadThresholds());
  result.SwitchButtonClick();
  result.resize(460, 320);
  result.show();
  QListWidget* list = result.ListBox();
  // The viewport is grabbed and not the list, because visualItemRect answers in viewport
  // coordinates. In a row 16 high, the point (8, 8) lies well inside the colour square.
  const QImage rows = list->viewport()->grab().toImage();
  const QRect r0 = list->visualItemRect(list->item(0));
  const QRect r1 = list->visualItemRect(list->item(1));
  EXPECT_EQ(r0.height(), 16);
  EXPECT_EQ(rows.pixelColor(r0.topLeft() + QPoint(8, 8)), kQGreen);
  EXPECT_EQ(rows.pixelColor(r1.topLeft() + QPoint(8, 8)), kQYellow);
}

// ---------------------------------------------------------------- picture windows

TEST_F(PaletteTest, FontPictureWindowIsReused) {
  const TFontEntry entry = App().database.ReadFontEntry(0);
  ASSERT_FALSE(entry.Name.empty());
  const QString caption = QString::fromStdString(EntryDisplayText(entry));
  ShowFontPicture(entry);
  ASSERT_EQ(SubWindowsTitled(caption), 1);
  // The caption is the key by which an open window is found again, so it has to be the same text
  // that ShowFontPicture uses.
  QMdiSubWindow* first = FindPictureWindow(caption);
  ASSERT_NE(first, nullptr);
  auto* form = qobject_cast<TPictureForm*>(first->widget());
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->Image().isNull());
  // Fitted: the client area is the picture's size (the database's pictures
  // fit the main window), with no scroll bars once the layout has settled.
  QApplication::processEvents();
  EXPECT_EQ(form->viewport()->size(), form->Image().size());
  EXPECT_FALSE(form->horizontalScrollBar()->isVisible());

  const QSize before = first->size();
  // The window is given a size that no fitting to the picture would give. If showing the picture
  // again refitted it or opened a new window, the size check would tell.
  first->resize(before + QSize(30, 20));
  ShowFontPicture(entry);
  EXPECT_EQ(SubWindowsTitled(caption), 1);
  EXPECT_EQ(FindPictureWindow(caption), first);
  EXPECT_EQ(first->size(), before + QSize(30, 20));  // reused unchanged
  EXPECT_EQ(App().mainForm->mdiArea()->activeSubWindow(), first);

  // Another style is another window.
  TFontEntry other = App().database.ReadFontEntry(1);
  // Same name and another style: the two entries then differ in the caption by the style, which is
  // what must lead to a second window.
  ASSERT_EQ(other.Name, entry.Name);
  ASSERT_NE(other.Style, entry.Style);
  ShowFontPicture(other);
  EXPECT_NE(FindPictureWindow(QString::fromStdString(EntryDisplayText(other))), nullptr);
  EXPECT_EQ(App().mainForm->mdiArea()->subWindowList().size(), 2);

  // No picture file: nothing opens.
  TFontEntry missing = entry;
  // A copy of a good entry in which only the picture number is changed, to one that has no file;
  // the count must stay at the two windows already open.
  missing.PictureNumber = 777;
  ShowFontPicture(missing);
  ShowFoundryPicture("ADO");  // a foundry without fonts here has no picture
  EXPECT_EQ(App().mainForm->mdiArea()->subWindowList().size(), 2);
}

// The build drew the foundry's picture: "Type Foundry" shows it.
TEST_F(PaletteTest, FoundryPictureOfTheBuildIsShown) {
  // The foundry's short code gives the file name, while the window's caption is the foundry's full
  // name.
  const std::string path = App().database.DataDirectory() + "TEXT/DJV.BMP";
  ASSERT_TRUE(std::filesystem::exists(path));
  ShowFoundryPicture("DJV");
  QMdiSubWindow* sub = FindPictureWindow(QStringLiteral("DejaVu Fonts Project"));
  ASSERT_NE(sub, nullptr);
  auto* form = qobject_cast<TPictureForm*>(sub->widget());
  ASSERT_NE(form, nullptr);
  const MonoBitmap drawn = ReadMonoBmp(path);
  EXPECT_EQ(form->Image().size(), QSize(drawn.width(), drawn.height()));
  // Equal sizes would also fit a blank page, so the file must hold some ink.
  EXPECT_GT(drawn.countBlack(), 0u);
}

TEST_F(PaletteTest, LargePictureIsClippedToTheMainWindow) {
  const std::string path = (*box / "large.bmp").string();
  // Larger both ways than the main window, which the fixture sets to 1000 x 760, so width and
  // height must both be clipped.
  MonoBitmap big(3000, 2500);
  big.fillRect(0, 0, 100, 100, true);
  SavePictureBmp(Picture(big), path);
  ShowPictureWindow(QString::fromStdString(path), QStringLiteral("large"));
  QMdiSubWindow* sub = FindPictureWindow(QStringLiteral("large"));
  ASSERT_NE(sub, nullptr);
  const QSize area = App().mainForm->mdiArea()->viewport()->size();
  // QRect::right() is left + width - 1, the last column inside; adding 1 gives the edge to compare
  // with a width. The same holds for bottom().
  EXPECT_LE(sub->geometry().right() + 1, area.width());
  EXPECT_LE(sub->geometry().bottom() + 1, area.height());
  auto* form = qobject_cast<TPictureForm*>(sub->widget());
  // Only the window is cut down. The picture keeps its full size, and the scroll bars reach the
  // rest.
  EXPECT_EQ(form->Image().size(), QSize(3000, 2500));
  EXPECT_TRUE(form->horizontalScrollBar()->maximum() > 0);

  // A maximised window keeps its size when a picture is loaded into it.
  sub->showMaximized();
  const QSize maximised = sub->size();
  // Loading into a window normally fits it to the picture; a maximised one has to be left alone.
  LoadPicture(form, path);
  EXPECT_EQ(sub->size(), maximised);
}

TEST_F(PaletteTest, PrintsWideAndTallPicturesScaledToThePage) {
  // The flag wide says that the width is the limit, judged against the page and not against a
  // square: 333 x 250 is 1.33 wide to 1 high, more than an upright page, so it fills the width.
  // The widths differ, which keeps the PDF names apart.
  struct Case { int w, h; bool wide; } cases[] = {{400, 100, true}, {100, 400, false}, {333, 250, true}};
  for (const auto& c : cases) {
    TPictureForm form;
    MonoBitmap b(c.w, c.h);
    b.fill(true);
    form.SetPicture(Picture(b));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = (*box / ("print" + std::to_string(c.w) + ".pdf")).string();
    printer.setOutputFileName(QString::fromStdString(pdf));
    const QRect r = PrintPicture(&form, printer);
    const int pw = printer.width(), ph = printer.height();
    ASSERT_FALSE(r.isEmpty());
    if (c.wide) {
      // Scaling may cut off a fraction of a pixel, hence the tolerance of 1. The other side
      // follows from the proportions, and the margins are halved in whole numbers as in the
      // expected values.
      EXPECT_NEAR(r.width(), pw, 1) << c.w;
      EXPECT_EQ(r.left(), (pw - r.width()) / 2);
      EXPECT_EQ(r.top(), (ph - r.height()) / 2);
      EXPECT_LT(r.height(), ph);
    } else {
      EXPECT_NEAR(r.height(), ph, 1) << c.w;
      EXPECT_EQ(r.top(), (ph - r.height()) / 2);
      EXPECT_EQ(r.left(), (pw - r.width()) / 2);
      EXPECT_LT(r.width(), pw);
    }
    // The picture keeps its proportions, within the truncation.
    EXPECT_NEAR(static_cast<double>(r.width()) / r.height(), static_cast<double>(c.w) / c.h, 0.01);
    // The printer object is still alive here, so PrintPicture itself must have ended the job for
    // the file to be there.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(pdf)));
  }
  // An empty picture prints nothing: no job, no file.
  TPictureForm empty;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const std::string pdf = (*box / "empty.pdf").string();
  printer.setOutputFileName(QString::fromStdString(pdf));
  EXPECT_TRUE(PrintPicture(&empty, printer).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(pdf)));
  // A page without area gives an empty rectangle, and so does a picture too flat for its page:
  // 5000 x 1 fitted to a width of 1000 is 1000 / 5000 = 0.2 high, cut to 0.
  EXPECT_TRUE(PrintTargetRect(QSize(0, 0), QSize(10, 10)).isEmpty());
  EXPECT_TRUE(PrintTargetRect(QSize(1000, 1000), QSize(5000, 1)).isEmpty());
}

TEST_F(PaletteTest, FontPicturePopupTakesTheBitmapSizeAndClosesOnAKey) {
  TFontPictureForm popup;
  MonoBitmap b(120, 45);
  b.fillRect(0, 0, 10, 10, true);
  popup.ShowBitmap(b);
  EXPECT_EQ(popup.size(), QSize(120, 45));
  EXPECT_EQ(popup.Image().pixelColor(2, 2), kQBlack);
  for (int way = 0; way < 2; ++way) {
    // exec() does not return until the popup closes, so the input is queued beforehand and
    // delivered by the popup's own event loop. Round 0 closes it with a key, round 1 with a click;
    // the same popup must be able to open twice.
    QTimer::singleShot(0, &popup, [&] {
      if (way == 0) QTest::keyClick(&popup, Qt::Key_X);
      else QTest::mouseClick(&popup, Qt::LeftButton);
    });
    popup.exec();
    EXPECT_FALSE(popup.isVisible()) << way;
  }
}

// ---------------------------------------------------------------- character window

TEST_F(PaletteTest, CharacterWindowFollowsTheMarkedCharacter) {
  // A guarded pointer, since closing the child windows frees this one and the test has to see that
  // happen.
  QPointer<TCharFrm> window = new TCharFrm;
  App().mainForm->AddChild(window);
  EXPECT_EQ(App().charWindow, window.data());
  EXPECT_EQ(window->windowTitle().toStdString(), LoadText(1420));
  int repaints = 0;
  struct Counter : QObject {
    int* n;
    explicit Counter(int* c) : n(c) {}
    // Returning false passes the event on, so the window still paints while its repaints are
    // counted.
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++*n;
      return false;
    }
  } counter(&repaints);
  window->installEventFilter(&counter);
  SetCurrentCharacter(40);
  // A repaint is only queued by the change, so the events have to run before the count is read.
  QApplication::processEvents();
  EXPECT_GT(repaints, 0);
  // For side 40 the block gets 10, 5, 30 and 35. Drawn unscaled, (20, 20) lies on its ink and (2,
  // 2) on the paper around it.
  const QImage shown = window->grab().toImage();
  EXPECT_EQ(shown.pixelColor(20, 20), kQBlack);   // inside the block, unscaled
  EXPECT_EQ(shown.pixelColor(2, 2), kQWhite);     // the bitmap's paper
  window->removeEventFilter(&counter);

  App().mainForm->WindowCloseAllItemClick();
  QApplication::processEvents();
  ASSERT_TRUE(window.isNull());
  // The window clears its entry in App() when it goes; the next change of the current character
  // relies on that null.
  EXPECT_EQ(App().charWindow, nullptr);
  SetCurrentCharacter(50);  // no window to repaint: must not touch the freed one
  EXPECT_TRUE(App().marked.HasMarkedCharacter());
}

}  // namespace
}  // namespace zor
