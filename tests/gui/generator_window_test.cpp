// Window tests of the generator window and the progress window of a
// generation, on the offscreen platform with the installed fonts.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/app/text_table.h"
#include "engine/database/database.h"
#include "engine/generator/font_list.h"
#include "engine/generator/pattern_generator.h"
#include "engine/generator/sample_picture.h"
#include "engine/core/char_index.h"
#include "gui/app/error_box.h"
#include "gui/app/main_form.h"
#include "gui/app/settings.h"
#include "gui/app/start_up.h"
#include "gui/app/tip_window.h"
#include "gui/app/zor_app.h"
#include "gui/app/zor_data_dlg.h"
#include "gui/database/font_picture_form.h"
#include "gui/generator/data_base_generator.h"
#include "gui/generator/patgen_form.h"
#include "gui/generator/private_database_grid.h"
#include "platform/fonts/font_catalog.h"
#include "platform/fonts/ft_rasteriser.h"
#include "platform/qt/image_io.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// The tests need this family installed as a TrueType font in its regular, bold and bold italic
// variants; they click all three in the list.
const char* const kFamily = "DejaVu Sans";

QString Text(int n) { return QString::fromStdString(LoadText(n)); }

// Binary mode keeps the "\r\n" of the log as written. A file that does not exist reads as an empty
// string without an error, which the abort test uses to accept a missing pattern file as well as
// an empty one.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Converted first, so that a picture of any format can be read pixel by pixel. Only a grey value
// of 0 counts; the lighter greys of a smoothed edge do not.
int BlackPixels(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) n += qGray(rgb.pixel(x, y)) == 0;
  return n;
}

// A new, empty database in dir (created).
std::string MakeDatabase(const fs::path& dir) {
  fs::create_directories(dir);
  TDatabaseHandles h;
  // Both calls must name the same handle number, 2. The check is an EXPECT because a fatal gtest
  // assertion cannot be used in a function that returns a value. The returned path gets no
  // trailing slash.
  h.SetDatabaseDirectory(2, dir.string());
  EXPECT_TRUE(h.CreateDatabase(2));
  return dir.string();
}

// Calls `watch` with the active modal widget of type T each time the event
// loop turns while the watcher lives (also inside dialogs' own loops and the
// generator's message processing).
template <class T>
class ModalWatch {
 public:
  // The timer is a member and its slot uses this, so the watcher has to stay where it was made;
  // QTimer cannot be copied, which keeps the class from being copied too. It must be created
  // before the click that opens the window, because that click may not return until the window
  // closes.
  explicit ModalWatch(std::function<void(T*)> watch) : watch_(std::move(watch)) {
    // An interval of 0 fires whenever the event loop has dealt with its pending events. Nested
    // loops of the same thread serve the timer too, so a dialog can be answered while the call
    // that opened it is still waiting.
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (T* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
        // Counted before the callback, which may close the window; w is not touched afterwards.
        // Turns are counted, not windows, so a window left open for five turns gives 5. A test
        // that expects exactly 1 needs a callback that closes the window at once.
        ++seen_;
        watch_(w);
      }
    });
    timer_.start();
  }
  int seen() const { return seen_; }

 private:
  std::function<void(T*)> watch_;
  // Declared after watch_ and so destroyed before it: the timer is gone before the function it
  // calls.
  QTimer timer_;
  int seen_ = 0;
};

// The program's permanent windows over an empty data directory; each test
// gets a generator window of its own, as every opening does.
class GeneratorWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    box = new test::Sandbox;
    const std::string data = MakeDatabase(*box / "data");
    SetModalDialogsForTests(true);
    // The settings have to be written before CreatePermanentWindows, which starts the program on
    // them. MakeDatabase returns the path without a slash, so it is added here.
    WriteSetting("DataDir", data + "/");
    WriteSetting("AltDataDir", "");
    // A failed start is only remembered here; the ASSERT in SetUp then stops each test with a
    // message instead of letting it use windows that do not exist.
    started = CreatePermanentWindows();
    if (started) App().mainForm->show();
  }
  static void TearDownTestSuite() {
    // The windows go before the sandbox that holds their database is deleted.
    if (started) DestroyPermanentWindows();
    WriteSetting("DataDir", "");
    WriteSetting("AltDataDir", "");
    delete box;
    box = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(started) << "the program did not start on the test database";
    // Tests put a database of their own into App(); this copy lets TearDown put the suite's
    // database back, so no test depends on the one before it.
    savedDatabase = App().database;
    ClearLastErrorMessage();
    WriteSetting("AltDataDir", "");
  }
  void TearDown() override {
    // The window goes first, while the main form that is its parent still exists and before the
    // database is exchanged under it.
    window.reset();
    App().database = savedDatabase;
    WriteSetting("AltDataDir", "");
  }

  // Tests that need a certain private directory write AltDataDir before this call, because the
  // window shows what the setting names when it opens. A second call replaces the window, and the
  // earlier reference is then no longer valid.
  TDataBaseGenerator& Open() {
    window = std::make_unique<TDataBaseGenerator>(App().mainForm);
    window->show();
    return *window;
  }

  static QStringList ListTexts(const TDataBaseGenerator& w) {
    QStringList out;
    for (int i = 0; i < w.LoadedFontList()->count(); ++i) out << w.LoadedFontList()->item(i)->text();
    return out;
  }
  // Built from the fonts of the machine the test runs on, so no fixed list of names is needed.
  static QStringList Expected(bool trueTypeOnly) {
    QStringList out;
    for (const std::string& s : BuildFontList(InstalledFaces(), trueTypeOnly)) out << QString::fromStdString(s);
    return out;
  }
  // Clicks the list entry with exactly this text; false when it is not listed.
  static bool ClickEntry(TDataBaseGenerator& w, const QString& text) {
    // The match has to be exact, as "DejaVu Sans" is also the beginning of "DejaVu Sans <bol>".
    const QList<QListWidgetItem*> items = w.LoadedFontList()->findItems(text, Qt::MatchExactly);
    if (items.isEmpty()) return false;
    QListWidget* list = w.LoadedFontList();
    // visualItemRect is in viewport coordinates, so an entry further down has to be scrolled into
    // view before its centre can be clicked. The selection is compared at the end to catch a click
    // that missed.
    list->scrollToItem(items.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    return w.SelectedListEntry() == text;
  }
  static void TickTrueType(TDataBaseGenerator& w) {
    // A click toggles the box, so clicking one that is already ticked would bring back the other
    // list.
    if (!w.BtnTrueType()->isChecked()) QTest::mouseClick(w.BtnTrueType(), Qt::LeftButton);
  }

  static test::Sandbox* box;
  static bool started;
  TDatabase savedDatabase;
  std::unique_ptr<TDataBaseGenerator> window;
};

test::Sandbox* GeneratorWindowTest::box = nullptr;
bool GeneratorWindowTest::started = false;

TEST_F(GeneratorWindowTest, OpensWithItsTextsUntickedAndThePrivateDatabaseOfTheSettings) {
  test::Sandbox priv;
  TDatabase db(MakeDatabase(priv / "ZORDATA"));
  const std::vector<TFontEntry> entries{{"Alpha Grotesk", "PRI", 1, ' '},
                                        {"Alpha Grotesk", "PRI", 1, '3'},
                                        {"Beta Antiqua", "PRI", 1, '2'}};
  // With true as second argument a missing entry is added. The three calls give three records in
  // the order of entries, which the grid rows are compared with below.
  for (const TFontEntry& e : entries) db.FindFontEntry(e, true);
  WriteSetting("AltDataDir", (priv / "ZORDATA").string());

  TDataBaseGenerator& w = Open();
  EXPECT_EQ(w.windowTitle(), Text(1501));
  EXPECT_EQ(w.CloseBtn()->text(), Text(1502));
  EXPECT_EQ(w.Label1()->text(), Text(1423));
  EXPECT_EQ(w.BitBtn1()->text(), Text(1424));
  EXPECT_EQ(w.FoundryCode(), "PRI");
  EXPECT_EQ(w.PictureNumber(), 1);
  EXPECT_FALSE(w.TrueTypeOnly());
  EXPECT_FALSE(w.BtnTrueType()->isChecked());
  EXPECT_EQ(w.Label2()->text().toStdString(), (priv / "ZORDATA").string());

  ASSERT_EQ(w.PrivateRecordCount(), 3);
  ASSERT_EQ(w.DrawGrid1()->RowCount(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(w.DrawGrid1()->RowText(i).toStdString(), EntryDisplayText(entries[std::size_t(i)])) << i;
  EXPECT_FALSE(w.BtnPicture()->isEnabled());
}

TEST_F(GeneratorWindowTest, PrivateDatabaseWithoutCatalogueShowsOneEmptyRow) {
  test::Sandbox nothing;
  WriteSetting("AltDataDir", nothing.path().string());
  TDataBaseGenerator& w = Open();
  // The grid keeps one blank row when there is nothing to show, so its row count is not the number
  // of records: 0 records, 1 row.
  EXPECT_EQ(w.PrivateRecordCount(), 0);
  EXPECT_EQ(w.DrawGrid1()->RowCount(), 1);
  EXPECT_TRUE(w.DrawGrid1()->RowText(0).isEmpty());
}

TEST_F(GeneratorWindowTest, ListsTheInstalledVariantsOfEitherFilterAndTogglingClearsTheSelection) {
  TDataBaseGenerator& w = Open();
  const QStringList others = Expected(false), trueType = Expected(true);
  ASSERT_FALSE(others.isEmpty()) << "no scalable font other than TrueType installed";
  ASSERT_FALSE(trueType.isEmpty());
  EXPECT_EQ(ListTexts(w), others);

  // Selects something first, so that the empty selection after the toggle is a real change.
  ASSERT_TRUE(ClickEntry(w, others.last()));
  EXPECT_TRUE(w.BtnPicture()->isEnabled());

  QTest::mouseClick(w.BtnTrueType(), Qt::LeftButton);
  EXPECT_TRUE(w.TrueTypeOnly());
  EXPECT_EQ(ListTexts(w), trueType);
  EXPECT_TRUE(w.SelectedListEntry().isEmpty());
  EXPECT_FALSE(w.BtnPicture()->isEnabled());
  EXPECT_TRUE(trueType.contains(QString::fromLatin1(kFamily)));
  EXPECT_TRUE(trueType.contains(QString::fromLatin1(kFamily) + " <bol>"));

  // A key that moves the selection enables the button as a click does.
  w.LoadedFontList()->setFocus();
  QTest::keyClick(w.LoadedFontList(), Qt::Key_Down);
  EXPECT_FALSE(w.SelectedListEntry().isEmpty());
  EXPECT_TRUE(w.BtnPicture()->isEnabled());

  QTest::mouseClick(w.BtnTrueType(), Qt::LeftButton);
  EXPECT_FALSE(w.TrueTypeOnly());
  EXPECT_EQ(ListTexts(w), others);
  EXPECT_FALSE(w.BtnPicture()->isEnabled());
}

TEST_F(GeneratorWindowTest, GenerateAndPictureDoNothingWithoutASelection) {
  test::Sandbox target;
  App().database = TDatabase(MakeDatabase(target / "ZORDATA"));
  TDataBaseGenerator& w = Open();
  // The first watcher only counts. The second also closes the picture, since an unexpected popup
  // would otherwise wait for a key and the test would hang.
  ModalWatch<TPatgenForm> progress([](TPatgenForm*) {});
  ModalWatch<TFontPictureForm> popup([](TFontPictureForm* p) { p->close(); });
  ASSERT_TRUE(w.SelectedListEntry().isEmpty());
  QTest::mouseClick(w.BtnGenerate(), Qt::LeftButton);
  w.BtnPictureClick();  // the button itself is disabled
  // Gives both watchers a turn of the event loop before their counts are read.
  QApplication::processEvents();
  EXPECT_EQ(progress.seen(), 0);
  EXPECT_EQ(popup.seen(), 0);
  EXPECT_EQ(App().database.FontCount(), 0);
  EXPECT_FALSE(fs::exists(target / "ZORDATA" / "info.txt"));
  EXPECT_TRUE(LastErrorMessage().isEmpty());
}

TEST_F(GeneratorWindowTest, PicturePopsUpTheSampleOfTheSelectedVariantUntilAKey) {
  TDataBaseGenerator& w = Open();
  TickTrueType(w);
  const QString bold = QString::fromLatin1(kFamily) + " <bol>";
  ASSERT_TRUE(ClickEntry(w, bold));

  FreeTypeRasteriser reference(InstalledFaces());
  // The expected picture comes from a rasteriser of the test's own. Style '1' is the bold variant
  // listed as "<bol>", and ' ' the regular one.
  const QImage expected = PictureToQImage(Picture(RenderFontSample(reference, kFamily, '1')));
  QImage shown;
  ModalWatch<TFontPictureForm> popup([&](TFontPictureForm* p) {
    shown = p->Image();
    // The key is what ends the popup, so the click below returns only after it. One sighting means
    // that the first key was enough.
    QTest::keyClick(p, Qt::Key_Space);
  });
  QTest::mouseClick(w.BtnPicture(), Qt::LeftButton);
  ASSERT_EQ(popup.seen(), 1);
  EXPECT_FALSE(App().fontPicture->isVisible());
  EXPECT_EQ(shown.size(), expected.size());
  EXPECT_TRUE(shown.convertToFormat(QImage::Format_RGB32) == expected.convertToFormat(QImage::Format_RGB32));

  // A double click on an entry previews it too, here the regular variant.
  const QImage regular =
      PictureToQImage(Picture(RenderFontSample(reference, kFamily, ' '))).convertToFormat(QImage::Format_RGB32);
  // Makes sure the two variants look different; otherwise the last comparison could pass with the
  // bold picture still showing.
  ASSERT_FALSE(regular == expected.convertToFormat(QImage::Format_RGB32));
  QListWidgetItem* item = w.LoadedFontList()->findItems(QString::fromLatin1(kFamily), Qt::MatchExactly).first();
  const QPoint at = w.LoadedFontList()->visualItemRect(item).center();
  // As with a real double click, a press and a release on the entry come first.
  QTest::mousePress(w.LoadedFontList()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(w.LoadedFontList()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(w.LoadedFontList()->viewport(), Qt::LeftButton, {}, at);
  ASSERT_EQ(popup.seen(), 2);
  EXPECT_TRUE(shown.convertToFormat(QImage::Format_RGB32) == regular);
}

// Generating writes into the data directory's database, not into the
// private one the window shows.
TEST_F(GeneratorWindowTest, GenerateWritesTheFontsPatternsCatalogueEntryAndLog) {
  test::Sandbox target;
  const fs::path dir = target / "ZORDATA";
  App().database = TDatabase(MakeDatabase(dir));
  const fs::path privDir = target / "private";
  TDatabase priv(MakeDatabase(privDir));
  WriteSetting("AltDataDir", privDir.string());
  TDataBaseGenerator& w = Open();
  TickTrueType(w);
  ASSERT_TRUE(ClickEntry(w, QString::fromLatin1(kFamily)));

  QString caption, abortText, status;
  QImage surface;
  int shownDone = -1;
  ModalWatch<TPatgenForm> progress([&](TPatgenForm* f) {
    caption = f->windowTitle();
    abortText = f->AbortBtn()->text();
    // The other values are overwritten at each turn and end as the last ones seen. An empty status
    // is skipped, so that the text of the last character drawn is kept.
    if (!f->StatusLabel()->text().isEmpty()) status = f->StatusLabel()->text();
    surface = f->SurfaceImage();
    shownDone = f->CharactersDone();
  });
  QTest::mouseClick(w.BtnGenerate(), Qt::LeftButton);
  ASSERT_TRUE(LastErrorMessage().isEmpty()) << LastErrorMessage().toStdString();
  ASSERT_GT(progress.seen(), 0);
  EXPECT_EQ(caption, Text(1500));
  EXPECT_EQ(abortText, Text(1201));
  EXPECT_GE(shownDone, 1);
  // The status of the last character drawn, "9".
  EXPECT_TRUE(status.startsWith(QString::fromLatin1(kFamily) + " \"9\" Index:0 Bitmap:")) << status.toStdString();
  EXPECT_EQ(surface.size(), QSize(kGeneratorSurfaceSize, kGeneratorSurfaceSize));
  EXPECT_GT(BlackPixels(surface), 0);  // the last character drawn
  EXPECT_EQ(surface.pixelColor(0, 0), QColor(Qt::white));
  // The progress window is gone afterwards.
  for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TPatgenForm*>(top), nullptr);

  const TFontEntry entry{kFamily, "PRI", 1, ' '};
  TDatabase& db = App().database;
  ASSERT_EQ(db.FontCount(), 1);
  EXPECT_EQ(db.ReadFontEntry(0), entry);

  FreeTypeRasteriser reference(InstalledFaces());
  // Computes the same font again outside the window. The files and the log are compared with this
  // result, so the test holds for whatever version of the font is installed.
  const ComputedFont computed = ComputeFontPatterns(entry, reference, nullptr, 0);
  ASSERT_TRUE(computed.complete);
  // The expected log is built piece by piece: a heading with the font's number 0, one line for
  // each character that has an error line, then an empty line. A font without such errors leaves
  // just the heading and the empty line.
  std::string log = std::string(kFamily) + "  (Neu)  Idx=0\r\n";
  for (int i = 0; i < kCharCount; ++i) {
    const std::string file = ReadAll(db.PatternFileName(IndexChar(i), PatternForm::Counts));
    // The font is the only one in a new database, so each character's file holds exactly one
    // record. The check is fatal because the comparison below reads a whole record from the buffer
    // and would run past the end of a shorter file.
    ASSERT_EQ(file.size(), kPatternRecordSize) << IndexChar(i);
    const PatternRecord want = EncodeCounts(computed.characters[std::size_t(i)].counts);
    // The bytes are compared as unsigned; where char is signed, a byte of 0xFF would read as -1
    // and not match 255.
    EXPECT_TRUE(std::equal(want.begin(), want.end(), reinterpret_cast<const std::uint8_t*>(file.data())))
        << IndexChar(i);
    if (!computed.characters[std::size_t(i)].errorLine.empty())
      log += computed.characters[std::size_t(i)].errorLine + "\r\n";
  }
  log += "\r\n";
  EXPECT_EQ(ReadAll(dir / "info.txt"), log);

  // The private database was the one on show, and it must have gained neither an entry nor a log.
  EXPECT_EQ(priv.FontCount(), 0);
  EXPECT_FALSE(fs::exists(privDir / "info.txt"));
  EXPECT_EQ(w.PrivateRecordCount(), 0);
}

// After a generation the private view is read again: here it shows the
// data directory itself.
TEST_F(GeneratorWindowTest, GenerateRefreshesThePrivateDatabaseView) {
  test::Sandbox target;
  const fs::path dir = target / "ZORDATA";
  App().database = TDatabase(MakeDatabase(dir));
  // This entry takes number 0, so the generated font becomes number 1: it appears in the second
  // row of the grid and as "Idx=1" in the log.
  App().database.FindFontEntry({"Zeta Old Style", "PRI", 1, ' '}, true);
  WriteSetting("AltDataDir", dir.string());
  TDataBaseGenerator& w = Open();
  ASSERT_EQ(w.DrawGrid1()->RowCount(), 1);
  TickTrueType(w);
  ASSERT_TRUE(ClickEntry(w, QString::fromLatin1(kFamily) + " <bol,ita>"));
  QTest::mouseClick(w.BtnGenerate(), Qt::LeftButton);
  ASSERT_TRUE(LastErrorMessage().isEmpty()) << LastErrorMessage().toStdString();
  ASSERT_EQ(w.PrivateRecordCount(), 2);
  ASSERT_EQ(w.DrawGrid1()->RowCount(), 2);
  EXPECT_EQ(w.DrawGrid1()->RowText(1).toStdString(), EntryDisplayText({kFamily, "PRI", 1, '3'}));
  // Only the beginning is compared, since error lines of single characters may follow.
  EXPECT_TRUE(ReadAll(dir / "info.txt").starts_with(std::string(kFamily) + " <bol,ita>  (Neu)  Idx=1\r\n"));
}

TEST_F(GeneratorWindowTest, AbortStopsAfterTheCurrentCharacterAndWritesNothing) {
  test::Sandbox target;
  const fs::path dir = target / "ZORDATA";
  App().database = TDatabase(MakeDatabase(dir));
  TDataBaseGenerator& w = Open();
  TickTrueType(w);
  ASSERT_TRUE(ClickEntry(w, QString::fromLatin1(kFamily)));
  int doneAtAbort = -1, doneAtEnd = -1;
  ModalWatch<TPatgenForm> progress([&](TPatgenForm* f) {
    // Waits until at least one character is done, so the abort comes in the middle of the work,
    // and clicks only once because doneAtAbort is no longer negative afterwards. doneAtEnd is
    // still updated at later turns and shows how far the work got.
    if (doneAtAbort < 0 && f->CharactersDone() > 0) {
      doneAtAbort = f->CharactersDone();
      QTest::mouseClick(f->AbortBtn(), Qt::LeftButton);
    }
    doneAtEnd = f->CharactersDone();
  });
  QTest::mouseClick(w.BtnGenerate(), Qt::LeftButton);
  ASSERT_GT(doneAtAbort, 0);
  EXPECT_LT(doneAtEnd, kCharCount);
  EXPECT_EQ(App().database.FontCount(), 0);
  EXPECT_FALSE(fs::exists(dir / "info.txt"));
  // Characters finished before the abort must not leave patterns behind either, so every
  // character's file is checked.
  for (int i = 0; i < kCharCount; ++i)
    EXPECT_EQ(ReadAll(App().database.PatternFileName(IndexChar(i), PatternForm::Counts)).size(), 0u) << IndexChar(i);
  EXPECT_TRUE(LastErrorMessage().isEmpty());
}

TEST_F(GeneratorWindowTest, AFontTheRasteriserCannotFindGoesToTheErrorBox) {
  test::Sandbox target;
  const fs::path dir = target / "ZORDATA";
  App().database = TDatabase(MakeDatabase(dir));
  TDataBaseGenerator& w = Open();
  // An entry the enumeration listed but whose face is gone by now.
  auto* ghost = new QListWidgetItem(QStringLiteral("Zorbalin Ghost Face"), w.LoadedFontList());
  // The name is stored with the item as bytes besides its visible text, as the window's code may
  // read it from there. The list given to the constructor takes the item in and owns it.
  ghost->setData(Qt::UserRole, QByteArray("Zorbalin Ghost Face"));
  ASSERT_TRUE(ClickEntry(w, ghost->text()));
  QTest::mouseClick(w.BtnGenerate(), Qt::LeftButton);
  EXPECT_TRUE(LastErrorMessage().contains(QStringLiteral("Zorbalin Ghost Face"))) << LastErrorMessage().toStdString();
  EXPECT_EQ(App().database.FontCount(), 0);
  EXPECT_FALSE(fs::exists(dir / "info.txt"));
  for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TPatgenForm*>(top), nullptr);

  // Clears the message of the failed generation, so that the next check can only be met by the
  // preview's own message.
  ClearLastErrorMessage();
  w.BtnPictureClick();
  EXPECT_TRUE(LastErrorMessage().contains(QStringLiteral("Zorbalin Ghost Face")));
  EXPECT_FALSE(App().fontPicture->isVisible());
}

TEST_F(GeneratorWindowTest, CancellingChangeKeepsTheDirectoryTheSettingAndTheGrid) {
  test::Sandbox priv;
  TDatabase db(MakeDatabase(priv / "ZORDATA"));
  db.FindFontEntry({"Gamma Mono", "PRI", 1, '1'}, true);
  const std::string privDir = (priv / "ZORDATA").string();
  WriteSetting("AltDataDir", privDir);
  TDataBaseGenerator& w = Open();

  test::Sandbox other;
  TDatabase otherDb(MakeDatabase(other / "ZORDATA"));
  QString prompt, startDir;
  bool newVisible = false;
  ModalWatch<TZorDataDlg> answer([&](TZorDataDlg* d) {
    prompt = d->PromptLabel()->text();
    startDir = d->Directory();
    // isVisibleTo asks whether the button would show when the dialog does, so the answer does not
    // depend on the dialog being on screen already.
    newVisible = d->NewButton()->isVisibleTo(d);
    d->SetDirectory(QString::fromStdString((other / "ZORDATA").string()));  // moved, then given up
    d->CancelButton()->click();
  });
  QTest::mouseClick(w.BitBtn1(), Qt::LeftButton);
  ASSERT_EQ(answer.seen(), 1);
  EXPECT_EQ(prompt, Text(1505));
  EXPECT_EQ(startDir.toStdString(), privDir);
  EXPECT_TRUE(newVisible);
  // The other directory holds a valid but empty database. Had it been taken over, the label, the
  // setting and the single row would all differ.
  EXPECT_EQ(w.Label2()->text().toStdString(), privDir);
  EXPECT_EQ(ReadSetting("AltDataDir"), privDir);
  ASSERT_EQ(w.DrawGrid1()->RowCount(), 1);
  EXPECT_EQ(w.DrawGrid1()->RowText(0).toStdString(), EntryDisplayText({"Gamma Mono", "PRI", 1, '1'}));
}

TEST_F(GeneratorWindowTest, ChangeWithOkTakesTheDialogsDirectory) {
  WriteSetting("AltDataDir", "");
  TDataBaseGenerator& w = Open();
  test::Sandbox other;
  const std::string otherDir = (other / "ZORDATA").string();
  TDatabase otherDb(MakeDatabase(other / "ZORDATA"));
  otherDb.FindFontEntry({"Delta Script", "PRI", 1, '2'}, true);
  otherDb.FindFontEntry({"Epsilon", "PRI", 1, ' '}, true);
  ModalWatch<TZorDataDlg> answer([&](TZorDataDlg* d) {
    // The slash is added on purpose: the label and the stored setting must both come out without
    // it.
    d->SetDirectory(QString::fromStdString(otherDir + "/"));
    d->OkButton()->click();
  });
  QTest::mouseClick(w.BitBtn1(), Qt::LeftButton);
  ASSERT_EQ(answer.seen(), 1);
  EXPECT_EQ(w.Label2()->text().toStdString(), otherDir);  // without the trailing slash
  EXPECT_EQ(ReadSetting("AltDataDir"), otherDir);
  ASSERT_EQ(w.DrawGrid1()->RowCount(), 2);
  EXPECT_EQ(w.DrawGrid1()->RowText(1).toStdString(), EntryDisplayText({"Epsilon", "PRI", 1, ' '}));
}

TEST_F(GeneratorWindowTest, MainWindowShortcutOpensAFreshWindowEachTime) {
  QAction* command = App().mainForm->Action("Datenbank2");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
  // A QPointer turns null when its object is destroyed, so the windows can be checked after they
  // are gone without touching freed memory.
  std::vector<QPointer<TDataBaseGenerator>> opened;
  ModalWatch<TDataBaseGenerator> answer([&](TDataBaseGenerator* g) {
    opened.emplace_back(g);
    EXPECT_FALSE(g->BtnTrueType()->isChecked());
    QTest::mouseClick(g->BtnTrueType(), Qt::LeftButton);  // must not survive the opening
    (opened.size() == 1 ? g->CloseBtn() : g->QuitBtn())->click();
  });
  // Each trigger returns once the watcher has closed the window, the first time by CloseBtn and
  // the second by QuitBtn. The box ticked in the first window must be unticked in the second.
  command->trigger();
  command->trigger();
  ASSERT_EQ(answer.seen(), 2);
  for (const auto& g : opened) EXPECT_TRUE(g.isNull());  // freed when it closed
}

}  // namespace
}  // namespace zor
