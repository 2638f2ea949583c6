// The shell's windows on the offscreen platform: start-up, the main window's
// menus and commands, and the small windows.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QImageWriter>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>

#include <cstdio>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "engine/app/data_directory.h"
#include "engine/app/text_table.h"
#include "gui/app/about_window.h"
#include "gui/app/error_box.h"
#include "gui/app/insert_cd_dialog.h"
#include "gui/app/main_form.h"
#include "gui/app/option_dialog.h"
#include "gui/app/progress_window.h"
#include "gui/app/settings.h"
#include "gui/app/start_up.h"
#include "gui/app/tip_window.h"
#include "gui/app/zor_app.h"
#include "gui/app/zor_data_dlg.h"
#include "gui/recognition/tool_palette.h"
#include "gui/results/result_form.h"
#include "gui/scan/pel_pic.h"
#include "gui/scan/scan_form.h"
#include "engine/core/char_index.h"
#include "platform/qt/image_io.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;
using test::Sandbox;

// Answers the next `times` modal dialogs of type T that open, by polling for
// the active modal widget while the dialog's own event loop runs.
template <class T>
class ModalAnswer {
 public:
  // The timer starts here, so the object has to exist before the call that opens the dialog: that
  // call blocks in the dialog's event loop, and the answer can run only from there. The lambda
  // keeps the object's address, so it must stay in place while the timer runs.
  explicit ModalAnswer(std::function<void(T*)> answer, int times = 1)
      : answer_(std::move(answer)), left_(times) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // The cast gives null both when no dialog is open and when a modal widget of another type
      // is. Such a tick uses up no answer, and the next one tries again 5 ms later.
      T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
      if (!dialog || left_ == 0) return;
      // Counted before the answer runs, because the answer may close the dialog or spin an event
      // loop of its own, and a tick arriving then must not spend the same answer twice.
      --left_;
      ++answered_;
      answer_(dialog);
      // Once the last answer is given the polling ends, so a further dialog of this type stays
      // open until something else closes it.
      if (left_ == 0) timer_.stop();
    });
    timer_.start();
  }
  // Zero after a command means that no dialog of type T was answered, which tests use to show that
  // a command asked nothing.
  int answered() const { return answered_; }

 private:
  std::function<void(T*)> answer_;
  int left_;
  int answered_ = 0;
  QTimer timer_;
};

// Expected captions are read from the text table by number, so the tests compare against the table
// and hold no copy of the wording.
QString Text(int n) { return QString::fromStdString(LoadText(n)); }

// A failed ASSERT_TRUE leaves this helper but not its caller: SetUp goes on, and the test is
// merely marked as failed.
void MakeDatabase(const std::string& dir) {
  TDatabaseHandles h;
  h.SetDatabaseDirectory(1, dir);
  ASSERT_TRUE(h.CreateDatabase(1));
}

// A small page: white with a black block, saved as a 1-bit BMP.
std::string WritePage(const Sandbox& box, const std::string& name, int w = 64, int h = 40) {
  // Pixel (15, 15) falls inside the block at both page sizes used, 64 x 40 and 50 x 30, so a test
  // can tell by it that the picture itself was loaded and not just its size.
  MonoBitmap page(w, h);
  page.fillRect(10, 10, 20, 30, true);
  const std::string path = (box / name).string();
  SavePictureBmp(Picture(page), path);
  return path;
}

// Gives each test its own directories for settings, database and files, and starts it with a valid
// database, no suppressed tips, no last error and an empty clipboard. No window exists yet: a test
// calls CreatePermanentWindows itself when it cares about the state before the first show, or
// StartAndShow when it needs a running shell.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldConfig_ = qgetenv("ZORBALIN_CONFIG_DIR");
    // Set before the first WriteSetting, so that the settings written below belong to this test's
    // directory and not to the user's own.
    qputenv("ZORBALIN_CONFIG_DIR", QByteArray::fromStdString(config_.path().string()));
    MakeDatabase(db_.str());
    WriteSetting("DataDir", db_.str());
    // Seven zeros suppress no tip. The start-up tests rely on this when they expect one tip to
    // have been shown.
    WriteSetting("tip", "0000000");
    ClearLastErrorMessage();
    QGuiApplication::clipboard()->clear();
  }
  void TearDown() override {
    // Also reached by tests that destroyed the windows themselves or whose start-up was cancelled,
    // so destroying must work when there are none. The events left over are handled while the
    // test's settings directory is still the current one.
    DestroyPermanentWindows();
    QCoreApplication::processEvents();
    qputenv("ZORBALIN_CONFIG_DIR", oldConfig_);
  }

  // After this the main window is visible and holds one child, the empty scan window that the
  // first show opens. The assertion returns from this helper only, so a caller would still
  // continue after a failed start-up.
  void StartAndShow() {
    ASSERT_TRUE(CreatePermanentWindows());
    App().mainForm->show();
    QCoreApplication::processEvents();
  }
  // Null before CreatePermanentWindows has succeeded and again after DestroyPermanentWindows. The
  // three helpers below use it without a check, so they need a started shell.
  TMainForm* main() const { return App().mainForm; }
  QAction* action(const char* name) const { return main()->Action(name); }
  // Finds the menu by its object name, not its caption, at any depth below the main window; an
  // unknown name gives null.
  QMenu* menu(const char* name) const { return main()->findChild<QMenu*>(QString::fromLatin1(name)); }
  int childCount() const { return int(main()->mdiArea()->subWindowList().size()); }

  // The three directories are separate so that a test can fill or empty one without touching the
  // others. They are members of the fixture and so outlast TearDown, which still closes windows
  // that use them.
  Sandbox config_;
  Sandbox db_;
  Sandbox files_;
  QByteArray oldConfig_;
};

// --- start-up -------------------------------------------------------------

TEST_F(ShellTest, StartUpCreatesThePermanentWindowsAndTheFirstShowOpensAnEmptyScan) {
  // The test has two halves: what exists after creation alone, and what the first show adds. The
  // scan window and the tip belong to the second half.
  ASSERT_TRUE(CreatePermanentWindows());
  TZorApp& app = App();
  ASSERT_NE(app.mainForm, nullptr);
  EXPECT_NE(app.zorDataDlg, nullptr);
  EXPECT_NE(app.palette, nullptr);
  EXPECT_NE(app.progress, nullptr);
  EXPECT_NE(app.tips, nullptr);
  EXPECT_NE(app.oneChar, nullptr);
  EXPECT_NE(app.options, nullptr);
  EXPECT_NE(app.fontPicture, nullptr);
  ASSERT_NE(app.session, nullptr);
  EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Zorbalin"));
  EXPECT_EQ(main()->windowTitle(), QStringLiteral("Zorbalin 2.0 E"));
  EXPECT_EQ(app.database.DataDirectory(), db_.str());
  // Nothing but the palette is visible before the frame is shown.
  EXPECT_TRUE(app.palette->isVisible());
  EXPECT_FALSE(app.progress->isVisible());
  EXPECT_FALSE(app.tips->isVisible());
  EXPECT_FALSE(app.options->isVisible());
  EXPECT_FALSE(app.zorDataDlg->isVisible());
  EXPECT_EQ(app.currentScan, nullptr);
  EXPECT_EQ(childCount(), 0);

  // Showing the frame triggers the one-time activation steps, and the events have to be processed
  // before their results can be checked.
  main()->show();
  QCoreApplication::processEvents();
  ASSERT_NE(app.currentScan, nullptr);
  EXPECT_EQ(childCount(), 1);
  EXPECT_EQ(app.currentScan->windowTitle(), Text(1020));
  // The scan form sits inside a QMdiSubWindow, so it is compared with that window's inner widget
  // and not with the entry in the list.
  EXPECT_EQ(main()->mdiArea()->subWindowList().front()->widget(), app.currentScan);
  EXPECT_EQ(app.palette->frameGeometry().topLeft(), QPoint(5, 5));
  const QRect frame = main()->frameGeometry();
  // The frame starts 5 pixels to the right of the palette, which itself starts at 5: a palette
  // frame 60 pixels wide would put the main window at x = 70.
  EXPECT_EQ(frame.left(), 5 + app.palette->frameGeometry().width() + 5);
  EXPECT_EQ(frame.top(), 5);
  EXPECT_EQ(app.tips->LastShownTip(), TTip::HowToContinue);
  EXPECT_EQ(app.tips->ShownCount(), 1);
}

TEST_F(ShellTest, SearchNumbersComeFromTheSettingsClampedToTheListsOfTheOptionsDialog) {
  struct Case {
    const char* hits;
    const char* conclusion;
    int wantHits, wantConclusion;
  };
  // Hits are held to 1..40 and conclusions to 1..61. Text that is no number counts as 1, so "abc"
  // gives 1; "400" comes down to 40, "99" to 61, and "-3" goes up to 1.
  const Case cases[] = {{"abc", "yes", 1, 1}, {"25", "40", 25, 40}, {"7", "0", 7, 1}, {"0", "99", 1, 61}, {"400", "-3", 40, 1}};
  for (const Case& c : cases) {
    WriteSetting("NumHitsPerChar", c.hits);
    WriteSetting("NumConclusion", c.conclusion);
    ASSERT_TRUE(CreatePermanentWindows());
    EXPECT_EQ(App().numHitsPerChar, c.wantHits) << c.hits;
    EXPECT_EQ(App().numConclusion, c.wantConclusion) << c.conclusion;
    // The dialog's lists must show the same numbers as the application holds, otherwise pressing
    // OK with nothing changed would alter the search.
    EXPECT_EQ(App().options->HitsBox()->currentText().toInt(), c.wantHits);
    EXPECT_EQ(App().options->ConclusionBox()->currentText().toInt(), c.wantConclusion);
    // The settings are read while the windows are created, so each case needs a fresh set of
    // windows to see its own values.
    DestroyPermanentWindows();
  }
}

// The activation steps replace the scan window: they must not run again when
// the frame gets the focus back.
TEST_F(ShellTest, LaterActivationsKeepTheScanWindow) {
  StartAndShow();
  TScanForm* scan = App().currentScan;
  ASSERT_NE(scan, nullptr);
  main()->hide();
  main()->show();
  QApplication::setActiveWindow(main());
  main()->activateWindow();
  // The offscreen platform need not deliver an activation for the calls above, so the event is
  // also sent by hand. sendEvent runs the handler before it returns.
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(main(), &activate);
  QCoreApplication::processEvents();
  EXPECT_EQ(App().currentScan, scan);
  EXPECT_EQ(childCount(), 1);
  // Still the one tip from the first show; a second run of the activation steps would raise the
  // count as well as replace the window.
  EXPECT_EQ(App().tips->ShownCount(), 1);
}

TEST_F(ShellTest, CancelAtTheInsertCdPromptEndsStartUpBeforeAnyWindowShows) {
  // Start-up could find that database instead of prompting, and the test would have no dialog to
  // answer.
  if (HoldsCatalogue(ExecutableDirectory() + kDefaultDataDirName))
    GTEST_SKIP() << "a database lies beside the test program";
  WriteSetting("DataDir", (files_ / "nowhere").string());
  QStringList texts;
  // OK without a database asks again; Abort gives up.
  ModalAnswer<TInsertCDDialog> answer(
      [&](TInsertCDDialog* d) {
        // Each dialog adds three texts, so the size tells which one is open: 3 at the first, which
        // gets OK, and 6 at the second, which gets Abort.
        texts << d->Label()->text() << d->OkButton()->text() << d->AbortButton()->text();
        (texts.size() == 3 ? d->OkButton() : d->AbortButton())->click();
      },
      2);
  // Blocks in the prompt's event loop until the answers above have been given, then reports the
  // cancelled start-up by returning false.
  EXPECT_FALSE(CreatePermanentWindows());
  EXPECT_EQ(answer.answered(), 2);
  ASSERT_EQ(texts.size(), 6);
  EXPECT_EQ(texts[0], Text(1350));
  EXPECT_EQ(texts[1], Text(1200));
  EXPECT_EQ(texts[2], Text(1201));
  // After a cancelled start-up the application's window pointers are null, so code that runs later
  // must not expect a main window.
  EXPECT_EQ(App().mainForm, nullptr);
  EXPECT_EQ(App().palette, nullptr);
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
  // The stored setting is left as it was.
  EXPECT_EQ(ReadSetting("DataDir"), (files_ / "nowhere").string());
}

// --- menus -----------------------------------------------------------------

TEST_F(ShellTest, MenuItemsTakeTheirCaptionsFromTheirTagsAndCarryTheShortcuts) {
  ASSERT_TRUE(CreatePermanentWindows());
  struct Item {
    const char* name;
    int tag;
    QKeySequence key;
  };
  // Pairs each action's object name with the number of its caption in the text table and with its
  // shortcut. An empty {} is an empty QKeySequence and equals the shortcut of an action that has
  // none, so the table also checks that no unexpected key is assigned.
  const Item items[] = {
      {"File1", 2001, {}}, {"FileNewItem", 2002, {}}, {"FileOpenItem", 2003, {}},
      {"FileCloseItem", 2004, {}}, {"FileSaveItem", 2005, {}}, {"FileSaveAsItem", 2006, {}},
      {"FileRevertItem", 2007, {}}, {"Drucken2", 2008, {}}, {"Druckereinrichtung2", 2009, {}},
      {"Optionen1", 2011, {}}, {"HelpAboutItem", 2301, {}}, {"FileExitItem", 2010, {}},
      {"Edit1", 2100, {}}, {"Widerrufen1", 2101, QKeySequence(Qt::CTRL | Qt::Key_Z)},
      {"CopyItem", 2103, QKeySequence(Qt::CTRL | Qt::Key_C)},
      {"PasteItem", 2104, QKeySequence(Qt::CTRL | Qt::Key_V)}, {"Window1", 2200, {}},
      {"Ergebnis1", 2201, QKeySequence(Qt::CTRL | Qt::Key_R)},
      {"Datenbank1", 2202, QKeySequence(Qt::CTRL | Qt::Key_D)},
      {"Bericht1", 2203, QKeySequence(Qt::CTRL | Qt::Key_I)},
      {"Hersteller1", 2204, QKeySequence(Qt::CTRL | Qt::Key_T)}, {"Zeichen1", 2205, {}},
      {"WindowCascadeItem", 2206, {}}, {"WindowTileItem", 2207, {}},
      {"WindowArrangeItem", 2208, {}}, {"WindowMinimizeItem", 2209, {}}};
  for (const Item& i : items) {
    QAction* a = action(i.name);
    ASSERT_NE(a, nullptr) << i.name;
    EXPECT_EQ(a->text(), Text(i.tag)) << i.name;
    EXPECT_EQ(a->shortcut(), i.key) << i.name;
  }
  // The order of the File menu, separators apart.
  QStringList order;
  // Separators are actions too and have no name of interest here, so they are left out of the
  // comparison.
  for (QAction* a : menu("File1")->actions())
    if (!a->isSeparator()) order << a->objectName();
  EXPECT_EQ(order, (QStringList{"FileNewItem", "FileOpenItem", "FileCloseItem", "FileSaveItem",
                                "FileSaveAsItem", "FileRevertItem", "Drucken2",
                                "Druckereinrichtung2", "Optionen1", "HelpAboutItem",
                                "FileExitItem"}));
  // These three are disabled at start-up. Undo and Result are switched on later through
  // SetUndoItem and SetResultItemEnabled.
  EXPECT_FALSE(action("Widerrufen1")->isEnabled());
  EXPECT_FALSE(action("Ergebnis1")->isEnabled());
  EXPECT_FALSE(action("Bericht1")->isEnabled());
}

// Two sets of rules act on the same items. UpdateMenus goes by whether a child window exists,
// while opening a menu applies that menu's own narrower test, so the same item may be on after one
// and off after the other.
TEST_F(ShellTest, MenuEnablingFollowsTheChildWindowsTheMarkedCharacterAndTheClipboard) {
  StartAndShow();
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::black);
  QGuiApplication::clipboard()->setImage(picture);
  App().marked.MarkedCharacter = MonoBitmap(8, 8);
  App().marked.MarkedCharacter.fillRect(2, 2, 5, 5, true);
  // Has to follow the direct change of the bitmap: it brings the marked-character state up to
  // date, which the menus then ask for.
  App().marked.UpdateMarkedCharacter();
  ASSERT_TRUE(App().marked.HasMarkedCharacter());

  main()->UpdateMenus();
  for (const char* n : {"FileCloseItem", "FileSaveItem", "FileSaveAsItem", "FileRevertItem",
                        "CopyItem", "PasteItem", "WindowCascadeItem", "WindowTileItem",
                        "WindowArrangeItem", "WindowMinimizeItem", "Drucken2"})
    EXPECT_TRUE(action(n)->isEnabled()) << n;

  // Opening the File menu: saving needs a modified picture.
  emit menu("File1")->aboutToShow();
  // The scan window is there but its picture is unmodified, so the save and revert items go off
  // although UpdateMenus had just enabled them. Emitting aboutToShow runs the menu's rule without
  // opening the menu.
  for (const char* n : {"FileSaveItem", "FileSaveAsItem", "FileRevertItem"})
    EXPECT_FALSE(action(n)->isEnabled()) << n;
  EXPECT_TRUE(action("FileCloseItem")->isEnabled());
  // Keys pressed in the open menu leave that rule in force.
  menu("File1")->popup(QPoint(10, 10));
  // The menu is really opened this time, because the point is what key events inside it do: they
  // must not bring back the broader rule of UpdateMenus.
  QApplication::processEvents();
  QTest::keyClick(menu("File1"), Qt::Key_Down);
  QApplication::processEvents();
  for (const char* n : {"FileSaveItem", "FileSaveAsItem", "FileRevertItem"})
    EXPECT_FALSE(action(n)->isEnabled()) << n << " after a key in the open menu";
  menu("File1")->hide();
  QApplication::processEvents();

  // With no child window, Copy and Paste are off although both have something.
  main()->WindowCloseAllItemClick();
  EXPECT_EQ(childCount(), 0);
  EXPECT_EQ(App().currentScan, nullptr);
  main()->UpdateMenus();
  for (const char* n : {"FileCloseItem", "FileSaveItem", "FileSaveAsItem", "FileRevertItem",
                        "CopyItem", "PasteItem", "WindowCascadeItem", "WindowTileItem",
                        "WindowArrangeItem", "WindowMinimizeItem", "Drucken2"})
    EXPECT_FALSE(action(n)->isEnabled()) << n;
  // Opening the Edit menu asks only for the character and the bitmap.
  emit menu("Edit1")->aboutToShow();
  // No child window is open, yet both items come on: this rule looks at the marked character and
  // the clipboard and not at the windows, unlike the result of UpdateMenus just above.
  EXPECT_TRUE(action("CopyItem")->isEnabled());
  EXPECT_TRUE(action("PasteItem")->isEnabled());
  // Takes away the source of Paste, and the next line that of Copy, so both items must go off when
  // the menu opens again.
  QGuiApplication::clipboard()->clear();
  App().marked.ClearMarkedRect();
  emit menu("Edit1")->aboutToShow();
  EXPECT_FALSE(action("CopyItem")->isEnabled());
  EXPECT_FALSE(action("PasteItem")->isEnabled());
}

TEST_F(ShellTest, UndoAndResultItemsAreSetByTheirWindows) {
  StartAndShow();
  // Caption and enabled state are set together, so the item can name what would be undone. The
  // second call with false has to disable it again.
  main()->SetUndoItem(Text(1101), true);
  EXPECT_EQ(action("Widerrufen1")->text(), Text(1101));
  EXPECT_TRUE(action("Widerrufen1")->isEnabled());
  main()->SetUndoItem(Text(1100), false);
  EXPECT_FALSE(action("Widerrufen1")->isEnabled());
  main()->SetResultItemEnabled(true);
  EXPECT_TRUE(action("Ergebnis1")->isEnabled());
  main()->SetResultItemEnabled(false);
  EXPECT_FALSE(action("Ergebnis1")->isEnabled());
}

TEST_F(ShellTest, WindowListNamesEveryChildAndActivatesTheChosenOne) {
  StartAndShow();
  // Opens a second child beside the scan window, so the list has something to choose between.
  main()->WindowCharacterItemClick();
  ASSERT_EQ(childCount(), 2);
  emit menu("Window1")->aboutToShow();
  QList<QAction*> list;
  // The window entries are the checkable actions of this menu, which tells them apart from its
  // fixed commands.
  for (QAction* a : menu("Window1")->actions())
    if (a->isCheckable()) list << a;
  ASSERT_EQ(list.size(), 2);
  // Compared by its end, so that an entry may carry something in front of the window's title.
  EXPECT_TRUE(list[0]->text().endsWith(Text(1020)));
  // The character window was opened last, so choosing the first entry has to change the current
  // child.
  list[0]->trigger();
  EXPECT_EQ(main()->mdiArea()->currentSubWindow()->widget(), App().currentScan);
  // Rebuilt, not appended to, on the next opening.
  emit menu("Window1")->aboutToShow();
  int checkable = 0;
  // Each bool adds 0 or 1. Entries appended without clearing the old ones would make this 4.
  for (QAction* a : menu("Window1")->actions()) checkable += a->isCheckable();
  EXPECT_EQ(checkable, 2);
}

// --- file commands ---------------------------------------------------------

TEST_F(ShellTest, OpenAndDropLoadThePictureIntoANewScanWindow) {
  StartAndShow();
  const std::string page = WritePage(files_, "page.bmp");
  TScanForm* first = App().currentScan;
  main()->OpenScanFile(QString::fromStdString(page));
  ASSERT_NE(App().currentScan, nullptr);
  // Opening a file replaces the scan window, so the count stays at the one child that the first
  // show opened.
  EXPECT_EQ(childCount(), 1);
  EXPECT_EQ(App().currentScan->windowTitle(), QString::fromStdString(page));
  EXPECT_EQ(App().currentScan->picture().width(), 64);
  EXPECT_TRUE(App().currentScan->picture().pixel(15, 15) == kBlack);
  (void)first;

  const std::string other = WritePage(files_, "other.bmp", 50, 30);
  // Both events hold a pointer to this object, so it has to live until the drop has been handled.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(other))});
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(main(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(main(), &drop);
  // Lets the work that the drop set off finish before the new scan window is examined.
  QCoreApplication::processEvents();
  ASSERT_NE(App().currentScan, nullptr);
  EXPECT_EQ(childCount(), 1);
  EXPECT_EQ(App().currentScan->picture().width(), 50);

  QMimeData text;
  text.setText(QStringLiteral("not a file"));
  QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  // Cleared first, so that an accepted event could come only from the window's own handler.
  refused.ignore();
  QApplication::sendEvent(main(), &refused);
  EXPECT_FALSE(refused.isAccepted());
}

TEST_F(ShellTest, AFileThatDoesNotOpenIsReportedInTheErrorBox) {
  StartAndShow();
  // Starts with the letters of a bitmap file, so the failure has to come from the contents and not
  // from an unknown signature.
  files_.writeFile("broken.bmp", "BM this is no bitmap");
  main()->OpenScanFile(QString::fromStdString((files_ / "broken.bmp").string()));
  EXPECT_TRUE(LastErrorMessage().contains(QStringLiteral("broken.bmp"))) << LastErrorMessage().toStdString();
}

// The dialog is answered from inside its own event loop: the answer notes the start directory and
// the filters, picks the file and accepts. The checks wait until FileOpenItemClick has returned.
TEST_F(ShellTest, OpenDialogStartsInScanPathAndStoresTheChosenDirectory) {
  StartAndShow();
  const std::string page = WritePage(files_, "scan.bmp");
  WriteSetting("ScanPath", files_.str());
  QString startDir;
  QStringList filters;
  ModalAnswer<QFileDialog> answer([&](QFileDialog* d) {
    startDir = d->directory().absolutePath();
    filters = d->nameFilters();
    d->selectFile(QString::fromStdString(page));
    // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog*>(d)->accept();
  });
  main()->FileOpenItemClick();
  EXPECT_EQ(answer.answered(), 1);
  // Qt gives the path without a closing slash, while the sandbox path and the stored setting have
  // one.
  EXPECT_EQ(startDir + "/", QString::fromStdString(files_.str()));
  EXPECT_EQ(filters, TMainForm::OpenFilters());
  EXPECT_EQ(ReadSetting("ScanPath"), files_.str());
  ASSERT_NE(App().currentScan, nullptr);
  EXPECT_EQ(App().currentScan->ScanFileName(), QString::fromStdString(page));
}

// Every format the open dialog offers really opens.
TEST_F(ShellTest, OpenDialogOffersOnlyFormatsThatOpen) {
  const QStringList filters = TMainForm::OpenFilters();
  ASSERT_FALSE(filters.isEmpty());
  EXPECT_TRUE(filters.front().startsWith(QStringLiteral("Windows Bitmap")));
  EXPECT_EQ(filters.back(), QStringLiteral("*.* (*)"));
  QImage image(12, 9, QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setPixel(3, 4, qRgb(0, 0, 0));
  // Stops before the last filter, the one for all files, which names no format to write.
  for (int i = 0; i + 1 < filters.size(); ++i) {
    const QString f = filters[i];
    // Takes the text after the first "*." up to the next space, so a filter with "*.tif *.tiff"
    // yields "tif". The suffix matters because QImageWriter picks the format by it.
    const QString first = f.mid(f.indexOf(QLatin1String("*.")) + 2).section(QLatin1Char(' '), 0, 0);
    const QString path = QString::fromStdString((files_ / ("probe." + first.toStdString())).string());
    QImageWriter writer(path);
    if (!writer.canWrite()) continue;  // GIF: Qt reads it but cannot write it
    ASSERT_TRUE(writer.write(image)) << f.toStdString();
    const Picture p = LoadPicture(path.toStdString());
    EXPECT_EQ(p.width(), 12) << f.toStdString();
    EXPECT_EQ(p.height(), 9) << f.toStdString();
  }
}

TEST_F(ShellTest, SaveOfANeverSavedScanRunsSaveAsAndTitlesTheWindow) {
  StartAndShow();
  QImage pasted(30, 20, QImage::Format_RGB32);
  pasted.fill(Qt::white);
  QGuiApplication::clipboard()->setImage(pasted);
  // Pasting gives the scan a picture but no file name, and that is the state in which Save has to
  // ask for one.
  main()->EditPasteItemClick();
  ASSERT_TRUE(App().currentScan->Modified());
  ASSERT_TRUE(App().currentScan->ScanFileName().isEmpty());
  const QString target = QString::fromStdString((files_ / "saved.bmp").string());
  QString preset = QStringLiteral("unset");
  ModalAnswer<QFileDialog> answer([&](QFileDialog* d) {
    preset = d->selectedFiles().value(0);
    d->selectFile(target);
    static_cast<QDialog*>(d)->accept();
  });
  main()->FileSaveItemClick();
  EXPECT_EQ(answer.answered(), 1);
  EXPECT_TRUE(fs::exists(target.toStdString()));
  // A finished save makes the target the window's file: the title shows it and the picture no
  // longer counts as modified.
  EXPECT_EQ(App().currentScan->windowTitle(), target);
  EXPECT_FALSE(App().currentScan->Modified());

  // Saved once, Save writes to the same file without asking.
  main()->EditPasteItemClick();
  // The file is removed so that finding it again below proves that the second Save wrote it.
  fs::remove(target.toStdString());
  // Should a dialog open after all, it is rejected, so the test fails on the count instead of
  // waiting in the dialog for ever.
  ModalAnswer<QFileDialog> none([](QFileDialog* d) { d->reject(); });
  main()->FileSaveItemClick();
  EXPECT_EQ(none.answered(), 0);
  EXPECT_TRUE(fs::exists(target.toStdString()));
}

TEST_F(ShellTest, SaveOfAReadOnlyFileAsksForANewName) {
  StartAndShow();
  const std::string page = WritePage(files_, "locked.bmp");
  main()->OpenScanFile(QString::fromStdString(page));
  // Made read-only after loading, so the scan has a name and Save would normally write straight to
  // it; the missing write permission sends it to the file dialog instead.
  fs::permissions(page, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ModalAnswer<QFileDialog> answer([](QFileDialog* d) { d->reject(); });
  main()->FileSaveItemClick();
  EXPECT_EQ(answer.answered(), 1);
}

TEST(SaveAsPreset, IsTheNameCutTo79Characters) {
  const QString clef = QString::fromUcs4(U"\U0001D11E");  // two UTF-16 units, one character
  struct Case {
    QString name, want;
  };
  const QString a79(79, QLatin1Char('a'));
  // The limit counts characters, not UTF-16 units. 78 letters and the clef are 79 characters in 80
  // units, so the clef stays and the "z" goes. After 79 letters the clef would be the 80th
  // character and is dropped whole, never cut between its two units.
  const Case cases[] = {{"", ""},
                        {"/tmp/x.bmp", "/tmp/x.bmp"},
                        {a79, a79},
                        {a79 + "bcd", a79},
                        {QString(78, 'a') + clef + "z", QString(78, 'a') + clef},
                        {QString(79, 'a') + clef, a79}};
  for (const Case& c : cases) EXPECT_EQ(TMainForm::SaveAsPreset(c.name), c.want) << c.name.toStdString();
}

TEST_F(ShellTest, SaveAsPresetsTheScanFileName) {
  StartAndShow();
  // A name of exactly 79 characters, the longest a scan window keeps.
  std::string dir = files_.str();
  const std::string leaf = ".bmp";
  // Fills the name up to 79 characters: a directory of 30 gets 79 - 30 - 4 = 45 letters. The
  // subtraction is unsigned, so the sandbox path may have at most 75 characters. It already ends
  // in a slash, so none is added.
  std::string page = dir + std::string(79 - dir.size() - leaf.size(), 'p') + leaf;
  ASSERT_EQ(page.size(), 79u);
  SavePictureBmp(Picture(MonoBitmap(16, 16)), page);
  main()->OpenScanFile(QString::fromStdString(page));
  ASSERT_EQ(App().currentScan->ScanFileName(), QString::fromStdString(page));
  QString preset;
  ModalAnswer<QFileDialog> answer([&](QFileDialog* d) {
    // Read before the rejection, while the dialog still holds the name it was opened with.
    preset = d->selectedFiles().value(0);
    d->reject();
  });
  main()->FileSaveAsItemClick();
  ASSERT_EQ(answer.answered(), 1);
  EXPECT_EQ(preset, QString::fromStdString(page));
}

TEST_F(ShellTest, RevertReopensTheSavedFileAndAnUnnamedScanBecomesEmpty) {
  StartAndShow();
  const std::string page = WritePage(files_, "revert.bmp");
  main()->OpenScanFile(QString::fromStdString(page));
  TScanForm* before = App().currentScan;
  QImage pasted(30, 20, QImage::Format_RGB32);
  pasted.fill(Qt::white);
  QGuiApplication::clipboard()->setImage(pasted);
  main()->EditPasteItemClick();
  // The pasted picture is 30 wide and the file's is 64, so the width shows which of the two the
  // window holds.
  ASSERT_EQ(App().currentScan->picture().width(), 30);
  main()->FileRevertItemClick();
  ASSERT_NE(App().currentScan, nullptr);
  // Revert opens the file in a new scan window. The old pointer is only compared here and must not
  // be followed.
  EXPECT_NE(App().currentScan, before);
  EXPECT_EQ(App().currentScan->picture().width(), 64);
  EXPECT_FALSE(App().currentScan->Modified());
  EXPECT_EQ(childCount(), 1);

  // A new scan has no file to reopen, so Revert leads back to an empty window with the untitled
  // caption, still as the only child.
  main()->FileNewItemClick();
  main()->FileRevertItemClick();
  EXPECT_EQ(App().currentScan->windowTitle(), Text(1020));
  EXPECT_EQ(childCount(), 1);
}

TEST_F(ShellTest, CommandsWithoutTheirTargetDoNothing) {
  StartAndShow();
  main()->WindowCloseAllItemClick();
  ASSERT_EQ(App().currentScan, nullptr);
  // Matches every class derived from QDialog, so one counter covers prompts, file dialogs and
  // message boxes alike; rejecting keeps the test from hanging if one does appear.
  ModalAnswer<QDialog> anyDialog([](QDialog* d) { d->reject(); });
  main()->FileCloseItemClick();
  main()->FileSaveItemClick();
  main()->FileSaveAsItemClick();
  main()->FileRevertItemClick();
  main()->FilePrintItemClick();
  main()->EditUndoItemClick();
  main()->EditPasteItemClick();
  main()->WindowReportItemClick();
  // The database command's target is the data directory's catalogue.
  std::filesystem::remove(db_.path() / "FONTLIST.IDX");
  main()->WindowDatabaseItemClick();
  // Copy depends on a marked character, not on a window, so that has to be cleared as well. The
  // clipboard is emptied first so that an image found on it later could come only from Copy.
  App().marked.ClearMarkedRect();
  QGuiApplication::clipboard()->clear();
  main()->EditCopyItemClick();
  QCoreApplication::processEvents();
  EXPECT_EQ(anyDialog.answered(), 0);
  EXPECT_EQ(childCount(), 0);
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  // An empty clipboard may be reported as a null pointer or as data without an image, and either
  // is accepted.
  EXPECT_TRUE(clip == nullptr || !clip->hasImage());
  EXPECT_TRUE(LastErrorMessage().isEmpty());
}

TEST_F(ShellTest, CopyPutsTheMarkedCharacterOnTheClipboard) {
  StartAndShow();
  MonoBitmap ch(12, 10);
  ch.fillRect(3, 2, 6, 8, true);
  App().marked.MarkedCharacter = ch;
  App().marked.UpdateMarkedCharacter();
  main()->EditCopyItemClick();
  const QImage image = QGuiApplication::clipboard()->image();
  ASSERT_EQ(image.size(), QSize(12, 10));
  // (4, 5) lies in the filled block and (0, 0) outside it, so together they show that set pixels
  // become black and the rest white, and not the reverse.
  EXPECT_EQ(QColor(image.pixel(4, 5)), QColor(Qt::black));
  EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::white));
}

TEST_F(ShellTest, PrintingAScanWindowWritesTheWindowToThePage) {
  StartAndShow();
  QPrinter printer(QPrinter::HighResolution);
  // PrintChild is handed the printer, so no print dialog is involved, and PDF output turns the
  // page into a file that can be checked without a real printer.
  printer.setOutputFormat(QPrinter::PdfFormat);
  const std::string out = (files_ / "scan.pdf").string();
  printer.setOutputFileName(QString::fromStdString(out));
  main()->PrintChild(App().currentScan, printer);
  ASSERT_TRUE(fs::exists(out));
  std::ifstream in(out, std::ios::binary);
  std::string head(4, '\0');
  in.read(head.data(), 4);
  EXPECT_EQ(head, "%PDF");
  EXPECT_GT(fs::file_size(out), 500u);
}

TEST_F(ShellTest, CloseAllLeavesNoChildAndNoDanglingWindowReference) {
  StartAndShow();
  main()->WindowCharacterItemClick();
  main()->WindowCharacterItemClick();  // replaces, never duplicates
  ASSERT_EQ(childCount(), 2);
  ASSERT_NE(App().charWindow, nullptr);
  main()->WindowCloseAllItemClick();
  EXPECT_EQ(childCount(), 0);
  // The application's pointers must turn null when their windows go, since the commands use them
  // to decide whether there is a target.
  EXPECT_EQ(App().currentScan, nullptr);
  EXPECT_EQ(App().charWindow, nullptr);
  main()->FileNewItemClick();
  EXPECT_EQ(childCount(), 1);
}

// --- options ---------------------------------------------------------------

TEST_F(ShellTest, OptionsOkTakesTheNumbersAndCancelKeepsThem) {
  StartAndShow();
  ModalAnswer<TOptionDlg> ok([](TOptionDlg* d) {
    // The lists start at 1, so index 24 stands for 25 hits and, on the next line, index 60 for 61
    // conclusions, the last entry.
    d->HitsBox()->setCurrentIndex(24);
    d->ConclusionBox()->setCurrentIndex(60);
    d->OkButton()->click();
  });
  main()->FileOptionsItemClick();
  ASSERT_EQ(ok.answered(), 1);
  EXPECT_EQ(App().numHitsPerChar, 25);
  EXPECT_EQ(App().numConclusion, 61);
  // Not written to the settings.
  EXPECT_EQ(ReadSetting("NumHitsPerChar"), "");

  ModalAnswer<TOptionDlg> cancel([](TOptionDlg* d) {
    d->HitsBox()->setCurrentIndex(0);
    d->ConclusionBox()->setCurrentIndex(0);
    d->CancelButton()->click();
  });
  main()->FileOptionsItemClick();
  ASSERT_EQ(cancel.answered(), 1);
  // Cancel leaves the numbers alone but does not reset the lists: the same dialog object is used
  // each time and still shows index 0.
  EXPECT_EQ(App().numHitsPerChar, 25);
  EXPECT_EQ(App().numConclusion, 61);
  EXPECT_EQ(App().options->HitsBox()->currentIndex(), 0);  // the lists keep the choice
  EXPECT_EQ(App().options->HitsBox()->count(), 40);
  EXPECT_EQ(App().options->ConclusionBox()->count(), 61);
}

// --- tips --------------------------------------------------------------------

TEST_F(ShellTest, TipFlagsAreReadFromTheTipSetting) {
  struct Case {
    const char* value;
    bool s0, s1, s2;
  };
  // Each tip has one character at its own position, and '1' suppresses it. A text that is too
  // short leaves the remaining tips on, and other characters count as not suppressed: "x1y"
  // suppresses the second tip alone.
  const Case cases[] = {{"0000000", false, false, false}, {"0100000", false, true, false},
                        {"1", true, false, false},         {"", false, false, false},
                        {"111", true, true, true},         {"0010000", false, false, true},
                        {"x1y", false, true, false}};
  for (const Case& c : cases) {
    WriteSetting("tip", c.value);
    // Created after the setting is written, because a form picks up the flags when it is
    // constructed.
    THinweisForm tips;
    EXPECT_EQ(tips.Suppressed(TTip::HowToContinue), c.s0) << c.value;
    EXPECT_EQ(tips.Suppressed(TTip::CharacterTooSmall), c.s1) << c.value;
    EXPECT_EQ(tips.Suppressed(TTip::NothingSelected), c.s2) << c.value;
  }
}

TEST_F(ShellTest, TipTextRunsFromItsFirstTextToTheHashSkippingMissingNumbers) {
  THinweisForm tips;
  // The numbers that have a text, in ascending order; the gaps between them are skipped without an
  // empty line. Each text is followed by a line break, the last one too.
  const int texts0[] = {3200, 3205, 3210, 3220, 3230};
  QString want;
  for (int n : texts0) want += Text(n) + "\n";
  tips.ShowTip(TTip::HowToContinue);
  EXPECT_EQ(tips.LastShownTip(), TTip::HowToContinue);
  EXPECT_EQ(tips.LastShownText(), want);
  const int texts2[] = {3100, 3110, 3120};
  want.clear();
  for (int n : texts2) want += Text(n) + "\n";
  tips.ShowTip(TTip::NothingSelected);
  EXPECT_EQ(tips.LastShownText(), want);
  EXPECT_EQ(tips.ShownCount(), 2);
}

TEST_F(ShellTest, SuppressingATipWritesTheFlagsAndSkipsItFromThenOn) {
  THinweisForm tips;
  tips.ShowTip(TTip::NothingSelected);
  // Clicks near the left edge, since a check box reacts only over its mark and label and the
  // middle of a wide one may lie outside both.
  QTest::mouseClick(tips.SuppressBox(), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(tips.SuppressBox()->isChecked());
  // The tip on show was NothingSelected, the third flag, so the third character becomes 1 and the
  // other six are written as they were.
  EXPECT_EQ(ReadSetting("tip"), "0010000");
  // The box keeps its state when another tip shows; only a click changes a flag.
  tips.ShowTip(TTip::CharacterTooSmall);
  EXPECT_TRUE(tips.SuppressBox()->isChecked());
  EXPECT_FALSE(tips.Suppressed(TTip::CharacterTooSmall));
  QTest::mouseClick(tips.SuppressBox(), Qt::LeftButton, {}, QPoint(5, 5));  // unticks: tip 1 stays
  QTest::mouseClick(tips.SuppressBox(), Qt::LeftButton, {}, QPoint(5, 5));  // ticks tip 1
  // The box was still ticked from the earlier tip. The first click unticks it and writes 0 for tip
  // 1, which changes nothing; the second ticks it and writes 1. The third flag stays set
  // throughout, hence "0110000".
  EXPECT_EQ(ReadSetting("tip"), "0110000");

  const int shown = tips.ShownCount();
  tips.ShowTip(TTip::NothingSelected);
  EXPECT_EQ(tips.ShownCount(), shown);
  // A suppressed tip still becomes the last one asked for: the tip before it was
  // CharacterTooSmall, and only the count shows that nothing was displayed.
  EXPECT_EQ(tips.LastShownTip(), TTip::NothingSelected);
  THinweisForm again;  // a new run reads the flags back
  EXPECT_TRUE(again.Suppressed(TTip::CharacterTooSmall));
  EXPECT_TRUE(again.Suppressed(TTip::NothingSelected));
  EXPECT_FALSE(again.Suppressed(TTip::HowToContinue));
}

// --- progress window ----------------------------------------------------------

TEST_F(ShellTest, ProgressBarWidthIsPanelTimesPositionOverTheRange) {
  struct Case {
    int panel, min, max, pos, want;
  };
  // Width is panel * position / (max - min), rounded down: 201 * 50 / 100 = 100. The minimum
  // narrows the range but is not taken off the position, so 10..110 at 50 also gives 100.
  // Positions past the end are not limited, 150 giving 301. In the last case the product is far
  // beyond 32 bits and must still come out as 200.
  const Case cases[] = {{201, 0, 100, 50, 100}, {201, 0, 100, 100, 201}, {201, 0, 100, 0, 0},
                        {201, 0, 3, 1, 67},     {201, 0, 100, 150, 301}, {201, 10, 110, 50, 100},
                        {201, 0, 2000000000, 1999999999, 200}};
  for (const Case& c : cases)
    EXPECT_EQ(TGauge::ComputeBarWidth(c.panel, c.min, c.max, c.pos), c.want)
        << c.min << ".." << c.max << " at " << c.pos;

  TGauge gauge;
  EXPECT_EQ(gauge.BarPanelWidth(), 201);
  gauge.Show();
  gauge.SetMinimum(0);
  gauge.SetMaximum(100);
  gauge.SetPosition(50);
  EXPECT_EQ(gauge.BarWidth(), 100);
  gauge.Step();
  EXPECT_EQ(gauge.Position(), 51);
  // 201 * 51 / 100 = 102.51, rounded down to 102.
  EXPECT_EQ(gauge.BarWidth(), 102);
  // An empty range stores the position and draws nothing new.
  gauge.SetMaximum(0);
  // Minimum and maximum are both 0 here, so the width cannot be computed without dividing by zero;
  // it keeps its last value of 102.
  gauge.SetPosition(7);
  EXPECT_EQ(gauge.Position(), 7);
  EXPECT_EQ(gauge.BarWidth(), 102);
  // A position past the end shows a full bar, painted inside its area only.
  gauge.SetMaximum(100);
  gauge.SetBarColour(kRed);
  gauge.SetBackgroundColour(kYellow);
  gauge.SetPosition(300);
  // 201 * 300 / 100 = 603, three times the panel. The width is kept as computed, and the limit is
  // applied in painting, which the two pixels below check.
  EXPECT_EQ(gauge.BarWidth(), 603);
  const QImage shot = gauge.grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(25 + 4 + 200, 40 + 6)), QColor(Qt::red));
  // At x = 239 this lies beyond the 201 pixels of the bar's area, where a bar 603 wide would reach
  // if it were not cut off.
  EXPECT_NE(QColor(shot.pixel(25 + 4 + 202 + 8, 40 + 6)), QColor(Qt::red));
  gauge.SetPosition(50);
  const QImage half = gauge.grab().toImage();
  // At position 50 the bar is 100 wide, so 150 pixels into the area the background colour must
  // show, with no red left from the full bar.
  EXPECT_EQ(QColor(half.pixel(25 + 4 + 150, 40 + 6)), QColor(Qt::yellow));
  gauge.Reset();
  EXPECT_EQ(gauge.BarWidth(), 0);
  // Reset also restores the default colour, so one operation's red bar does not carry over into
  // the next.
  EXPECT_EQ(gauge.BarColour(), QColor(Qt::blue));
}

TEST_F(ShellTest, AbortReachesTheFlagWhileALoopSetsPositions) {
  TGauge gauge;
  gauge.SetMessage(LoadText(1045));
  EXPECT_EQ(gauge.AbortButton()->text(), Text(1046));
  gauge.Reset();
  gauge.SetMaximum(1000);
  gauge.Show();
  QCoreApplication::processEvents();
  // A click that is still waiting in the queue when the loop runs.
  const QPoint at = gauge.AbortButton()->rect().center();
  // Posted, not sent, so the click waits in the queue. The queue takes ownership of the events,
  // which is why they are created with new. Press and release are both needed for a click.
  QCoreApplication::postEvent(gauge.AbortButton(),
      new QMouseEvent(QEvent::MouseButtonPress, at, gauge.AbortButton()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(gauge.AbortButton(),
      new QMouseEvent(QEvent::MouseButtonRelease, at, gauge.AbortButton()->mapToGlobal(at),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  int steps = 0;
  // The loop handles no events itself, so the click can arrive only if Step lets the queue run.
  // The limit of 1000 ends the loop when it does not.
  while (!gauge.Aborted() && steps < 1000) {
    gauge.Step();
    ++steps;
  }
  EXPECT_TRUE(gauge.Aborted());
  EXPECT_LT(steps, 1000);
  // Clears the flag too; without that the next operation would stop at once.
  gauge.Reset();
  EXPECT_FALSE(gauge.Aborted());
  gauge.Hide();
}

// A long operation disables the main window, which owns the progress window:
// the Abort button must still take the click.
TEST_F(ShellTest, AbortStaysUsableWhileTheMainWindowIsDisabled) {
  StartAndShow();
  ASSERT_NE(App().session, nullptr);
  // The test calls the same event hooks that the session's recognition uses, and so gets the state
  // of a long run without recognising anything.
  IRecognitionEvents* events = App().session->Finder().Hooks().events;
  ASSERT_NE(events, nullptr);
  TGauge& gauge = *App().progress;
  gauge.Reset();
  gauge.Show();
  events->RunStarted();
  EXPECT_FALSE(App().mainForm->isEnabled());
  // Disabling a widget in Qt also disables its children, owned windows included, but an owned
  // window can be enabled again on its own while its parent stays disabled.
  EXPECT_TRUE(gauge.AbortButton()->isEnabled());
  // A disabled button would ignore this click and the abort flag would stay clear.
  QTest::mouseClick(gauge.AbortButton(), Qt::LeftButton);
  EXPECT_TRUE(gauge.Aborted());
  // Has to follow RunStarted, since it is what makes the main window usable again.
  events->RunFinished();
  EXPECT_TRUE(App().mainForm->isEnabled());
  gauge.Reset();
  gauge.Hide();
}

// --- about, data directory -------------------------------------------------------

TEST_F(ShellTest, AboutWindowShowsThePictureAndTheTextsAndAnyKeyClosesIt) {
  TFLogo logo;
  ASSERT_FALSE(logo.Picture()->pixmap().isNull());
  EXPECT_EQ(logo.Picture()->pixmap().size(), QSize(343, 397));
  EXPECT_EQ(logo.NameLabel()->text(), Text(1010) + " " + Text(91) + Text(1000));
  EXPECT_EQ(logo.LicenceLabel()->text(), Text(1011));
  EXPECT_EQ(logo.CopyrightLabel()->text(), Text(1012));
  logo.show();
  // Shift alone types nothing and leaves it open; a letter closes it.
  QTest::keyClick(&logo, Qt::Key_Shift);
  EXPECT_TRUE(logo.isVisible());
  QTest::keyClick(&logo, Qt::Key_X);
  // A key that types a character closes the window as accepted. It is then shown again, because
  // the click on the picture is a second way to close it.
  EXPECT_FALSE(logo.isVisible());
  EXPECT_EQ(logo.result(), QDialog::Accepted);
  logo.show();
  QTest::mouseClick(logo.Picture(), Qt::LeftButton);
  EXPECT_FALSE(logo.isVisible());
}

TEST_F(ShellTest, DataDirectoryDialogEnablesOkForADatabaseAndCreatesANewOne) {
  TZorDataDlg dlg;
  EXPECT_EQ(dlg.NewButton()->text(), Text(1503));
  dlg.SetAllowNew(true);
  dlg.SetDirectory(QString::fromStdString(files_.str()));
  EXPECT_EQ(dlg.Directory() + "/", QString::fromStdString(files_.str()));
  EXPECT_EQ(dlg.DirectoryLabel()->text(), dlg.Directory());
  // OK needs a catalogue in the chosen directory itself, and New needs a directory without one:
  // the empty sandbox allows New and the new database allows OK.
  EXPECT_FALSE(dlg.OkButton()->isEnabled());
  EXPECT_TRUE(dlg.NewButton()->isEnabled());

  // New creates ZORDATA below the current directory and moves into it, so the buttons swap their
  // states.
  dlg.NewButton()->click();
  const QString made = QString::fromStdString((files_ / "ZORDATA").string());
  EXPECT_EQ(dlg.Directory(), made);
  EXPECT_TRUE(HoldsCatalogue(made.toStdString()));
  EXPECT_TRUE(dlg.OkButton()->isEnabled());
  EXPECT_FALSE(dlg.NewButton()->isEnabled());

  // Where ZORDATA exists already, New changes nothing.
  dlg.SetDirectory(QString::fromStdString(files_.str()));
  // A directory's time changes when entries are added or removed, so an equal time shows that no
  // file was created there.
  const auto stamp = fs::last_write_time((files_ / "ZORDATA").string());
  // Called directly, so the check does not depend on whether the button can be clicked in this
  // state.
  dlg.NewBtnClick();
  EXPECT_EQ(dlg.Directory() + "/", QString::fromStdString(files_.str()));
  EXPECT_EQ(fs::last_write_time((files_ / "ZORDATA").string()), stamp);

  // The list enters a sub-directory on activation.
  QList<QListWidgetItem*> found = dlg.DirectoryList()->findItems("ZORDATA", Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  // Emits the signal that a double click or Enter would cause, with no need to show the dialog.
  emit dlg.DirectoryList()->itemActivated(found.front());
  EXPECT_EQ(dlg.Directory(), made);
  EXPECT_TRUE(dlg.OkButton()->isEnabled());
}

TEST_F(ShellTest, DataDirectoryDialogWithoutAllowNewOffersNoNewDatabase) {
  TZorDataDlg dlg;
  dlg.SetAllowNew(false);
  dlg.SetDirectory(QString::fromStdString(files_.str()));
  // The dialog is not shown, so isVisible would be false for every button; isHidden tells whether
  // this one was hidden on purpose.
  EXPECT_TRUE(dlg.NewButton()->isHidden());
  // The handler has to refuse by itself, not merely be out of reach behind a hidden button.
  dlg.NewBtnClick();
  EXPECT_FALSE(fs::exists(files_ / "ZORDATA"));
}

}  // namespace
}  // namespace zor
