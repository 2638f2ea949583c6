// Window tests of the database window and the type foundry dialog over a
// small database of the installed DejaVu Sans fonts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/app/text_table.h"
#include "engine/core/ascii.h"
#include "engine/core/picture.h"
#include "engine/database/catalogue_search.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/database/foundries.h"
#include "gui/app/error_box.h"
#include "gui/app/main_form.h"
#include "gui/app/zor_app.h"
#include "gui/database/database_form.h"
#include "gui/database/foundry_dialog.h"
#include "platform/qt/image_io.h"

#include "gui_fixtures.h"
#include "support/sandbox.h"

namespace zor {
namespace {

class DatabaseWindowTest : public test::DejaVuDatabaseFixture {
 protected:
  static void SetUpTestSuite() {
    StartOnDatabase([](const std::string& dir) {
      MonoBitmap b(40, 24);
      b.fillRect(3, 3, 30, 12, true);
      SavePictureBmp(Picture(b), dir + "TEXT/DJV.BMP");     // by code, for the source button
      SavePictureBmp(Picture(b), dir + "TEXT/dejavu.BMP");  // by picture name, for the dialog
    });
  }

  static TDataBase* OpenDatabase() {
    App().mainForm->WindowDatabaseItemClick();
    auto* w = qobject_cast<TDataBase*>(App().databaseWindow);
    if (w) QApplication::processEvents();
    return w;
  }

  static std::string RowText(TDataBase& w, int row) {
    return w.Grid()->model()->index(row, 0).data().toString().toStdString();
  }

  // Runs the foundry command; `answer` acts on the dialog once it is up.
  static void RunFoundries(const std::function<void(THerstellDlg&)>& answer) {
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dlg = qobject_cast<THerstellDlg*>(QApplication::activeModalWidget());
      if (!dlg) return;
      poll.stop();
      answer(*dlg);
      if (dlg->isVisible()) dlg->reject();
    });
    poll.start();
    App().mainForm->WindowFoundriesItemClick();
  }
};

TEST_F(DatabaseWindowTest, ListsTheSortedCatalogueWithThePictureOfTheSelectedRow) {
  TDataBase* w = OpenDatabase();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), LoadText(1006));
  EXPECT_EQ(w->ScrollBox()->height(), 205);
  ASSERT_EQ(w->RowCount(), App().database.FontCount());
  for (int r = 0; r < w->RowCount(); ++r)
    EXPECT_EQ(RowText(*w, r), EntryDisplayText(App().database.ReadSortedEntry(r)));
  EXPECT_EQ(w->SelectedRow(), 0);
  EXPECT_FALSE(w->SearchButton()->isEnabled());
  EXPECT_FALSE(w->SearchAgainButton()->isEnabled());

  // Selecting a row shows its picture; a row without a picture file clears it.
  const int last = w->RowCount() - 1;
  QTest::mouseClick(w->Grid()->viewport(), Qt::LeftButton, {},
                    w->Grid()->visualRect(w->Grid()->model()->index(1, 0)).center());
  EXPECT_EQ(w->SelectedRow(), 1);
  const QImage shown = w->Image()->pixmap().toImage();
  ASSERT_FALSE(shown.isNull());
  const std::string path = App().database.PictureFileName(App().database.ReadSortedEntry(1));
  EXPECT_EQ(shown.size(), PictureToQImage(LoadPicture(path)).size());
  const std::string lastPicture = App().database.PictureFileName(App().database.ReadSortedEntry(last));
  const std::string moved = lastPicture + ".away";
  std::filesystem::rename(lastPicture, moved);
  w->SelectRow(last);
  EXPECT_TRUE(w->Image()->pixmap().isNull());
  std::filesystem::rename(moved, lastPicture);

  // The picture's double click opens the font's picture window.
  w->SelectRow(1);
  QTest::mouseDClick(w->Image(), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(SubWindowsTitled(QString::fromStdString(RowText(*w, 1))), 1);
}

TEST_F(DatabaseWindowTest, SearchWalksTheMatchingRowsAndStartsOverAfterTheLast) {
  TDataBase* w = OpenDatabase();
  ASSERT_NE(w, nullptr);
  QTest::keyClicks(w->SearchEdit(), QStringLiteral("<ita>"));
  EXPECT_EQ(w->SearchEdit()->text(), QStringLiteral("<ITA>"));  // typed letters in capitals
  EXPECT_TRUE(w->SearchButton()->isEnabled());
  EXPECT_TRUE(w->SearchButton()->isDefault());
  EXPECT_FALSE(w->SearchAgainButton()->isEnabled());

  std::vector<int> want;
  for (int r = 0; r < w->RowCount(); ++r)
    if (AsciiUpper(RowText(*w, r)).find("<ITA>") != std::string::npos) want.push_back(r);
  ASSERT_GE(want.size(), 2u);
  ASSERT_LT(want.back(), w->RowCount() - 1) << "the last match should not be the last row";

  std::vector<int> found;
  QTest::mouseClick(w->SearchButton(), Qt::LeftButton);
  while (w->SearchPosition() >= 0 && found.size() < 20) {
    found.push_back(w->SelectedRow());
    EXPECT_EQ(w->SearchPosition(), w->SelectedRow());
    EXPECT_TRUE(w->SearchAgainButton()->isEnabled());
    QTest::mouseClick(w->SearchAgainButton(), Qt::LeftButton);
  }
  EXPECT_EQ(found, want);
  // Nothing after the last match: Search again is off, the selection stays.
  EXPECT_FALSE(w->SearchAgainButton()->isEnabled());
  EXPECT_TRUE(w->SearchButton()->isDefault());
  EXPECT_EQ(w->SelectedRow(), want.back());

  // Return presses the button that has the focus, as Search again has
  // after each match.
  QTest::mouseClick(w->SearchButton(), Qt::LeftButton);
  ASSERT_EQ(w->SelectedRow(), want[0]);
  ASSERT_TRUE(w->SearchAgainButton()->hasFocus() || !w->isActiveWindow());
  QTest::keyClick(w->SearchAgainButton(), Qt::Key_Return);
  EXPECT_EQ(w->SelectedRow(), want[1]);
  QTest::keyClick(w->SearchAgainButton(), Qt::Key_Enter);
  EXPECT_EQ(w->SelectedRow(), want.size() > 2 ? want[2] : want[1]);
  QTest::keyClick(w->SearchButton(), Qt::Key_Return);
  EXPECT_EQ(w->SelectedRow(), want[0]);

  // Typing resets the search.
  QTest::mouseClick(w->SearchButton(), Qt::LeftButton);
  ASSERT_TRUE(w->SearchAgainButton()->isEnabled());
  QTest::keyClicks(w->SearchEdit(), QStringLiteral(" "));
  EXPECT_EQ(w->SearchPosition(), -1);
  EXPECT_FALSE(w->SearchAgainButton()->isEnabled());
  EXPECT_TRUE(w->SearchButton()->isDefault());
  EXPECT_TRUE(w->SearchEdit()->hasFocus() || !w->isActiveWindow());
}

TEST_F(DatabaseWindowTest, MatchInTheLastRowAndNoMatch) {
  TDataBase* w = OpenDatabase();
  ASSERT_NE(w, nullptr);
  const int last = w->RowCount() - 1;
  const std::string lastTitle = EntryTitle(App().database.ReadSortedEntry(last));
  int matches = 0;
  for (int r = 0; r < w->RowCount(); ++r) matches += RowText(*w, r).find(lastTitle + " ") != std::string::npos;
  ASSERT_EQ(matches, 1);
  w->SearchEdit()->setText(QString::fromStdString(lastTitle + " "));
  QTest::mouseClick(w->SearchButton(), Qt::LeftButton);
  EXPECT_EQ(w->SelectedRow(), last);
  EXPECT_FALSE(w->SearchAgainButton()->isEnabled());

  w->SelectRow(2);
  w->SearchEdit()->setText(QStringLiteral("NO SUCH FONT"));
  QTest::mouseClick(w->SearchButton(), Qt::LeftButton);
  EXPECT_EQ(w->SelectedRow(), 2);
  EXPECT_EQ(w->SearchPosition(), -1);
  EXPECT_FALSE(w->SearchAgainButton()->isEnabled());
  // The foundry name is part of every row: it finds the first row.
  w->SearchEdit()->setText(QStringLiteral("FONTS PROJECT"));
  QTest::keyClick(w->SearchEdit(), Qt::Key_Return);  // the default button
  EXPECT_EQ(w->SelectedRow(), 0);
}

// A catalogue of thousands of rows, written out of sorted order, with its
// sorted copy in step or stale: the grid has a row per record, the first
// and last rows are the sorted catalogue's, a row far down is drawn, and a
// search from a row deep in the list finds the next match after it.
TEST_F(DatabaseWindowTest, ThousandsOfRowsInStepOrStale) {
  constexpr int kRows = 3000;
  test::Sandbox large;
  std::string idx;
  std::vector<TFontEntry> entries;
  for (int n = kRows - 1; n >= 0; --n) {
    char name[32];
    std::snprintf(name, sizeof name, "Face %04d", n / 4);
    entries.push_back({name, n % 3 ? "DJV" : "ZZZ", n, " 123"[n % 4]});
    const FontRecord r = EncodeFontRecord(entries.back());
    idx.append(r.begin(), r.end());
  }
  large.writeFile("FONTLIST.IDX", idx);
  const std::string dir = App().database.DataDirectory();
  struct Restore {
    std::string dir;
    ~Restore() { App().database.SetDataDirectory(dir); }
  } restore{dir};
  App().database.SetDataDirectory(large.str());
  ASSERT_TRUE(App().database.RebuildSortedCatalogue());
  std::vector<std::string> want;
  for (int r = 0; r < kRows; ++r) want.push_back(EntryDisplayText(App().database.ReadSortedEntry(r)));
  const std::string sorted = large.readFile("FONTLIST.ALL");

  const struct {
    const char* name;
    std::string copy;
  } cases[] = {
      {"in step", sorted},
      {"a record short", sorted.substr(0, sorted.size() - 60)},
      {"out of order", sorted.substr(60 * 100) + sorted.substr(0, 60 * 100)},
  };
  for (const auto& c : cases) {
    large.writeFile("FONTLIST.ALL", c.copy);
    TDataBase* w = OpenDatabase();
    ASSERT_NE(w, nullptr) << c.name;
    EXPECT_EQ(w->RowCount(), kRows) << c.name;
    EXPECT_EQ(w->Grid()->model()->rowCount(), kRows) << c.name;
    EXPECT_EQ(RowText(*w, 0), want.front()) << c.name;
    EXPECT_EQ(RowText(*w, kRows - 1), want.back()) << c.name;
    EXPECT_EQ(RowText(*w, kRows / 2 + 7), want[kRows / 2 + 7]) << c.name;
    w->SelectRow(kRows - 1);
    EXPECT_TRUE(w->Grid()->visualRect(w->Grid()->model()->index(kRows - 1, 0)).intersects(
        w->Grid()->viewport()->rect()))
        << c.name;

    // "FACE 0600" names four rows far down; each Search again goes on from
    // the row of the last match.
    w->SelectRow(0);
    w->SearchEdit()->setText(QStringLiteral("FACE 0600"));
    QTest::mouseClick(w->SearchButton(), Qt::LeftButton);
    std::vector<int> found;
    while (w->SearchPosition() >= 0 && found.size() < 8) {
      found.push_back(w->SearchPosition());
      QTest::mouseClick(w->SearchAgainButton(), Qt::LeftButton);
    }
    std::vector<int> holding;
    for (int r = 0; r < kRows; ++r)
      if (AsciiUpper(want[std::size_t(r)]).find("FACE 0600") != std::string::npos) holding.push_back(r);
    EXPECT_EQ(found, holding) << c.name;
    EXPECT_EQ(holding.size(), 4u) << c.name;
    delete App().databaseWindow->parentWidget();
    QApplication::processEvents();
  }
}

// An unreadable picture in the first row is reported once; the window
// stands and the next database command replaces it cleanly.
TEST_F(DatabaseWindowTest, AnUnreadableFirstPictureIsReportedAndTheWindowStands) {
  const std::string picture = App().database.PictureFileName(App().database.ReadSortedEntry(0));
  const std::string kept = picture + ".kept";
  std::filesystem::copy_file(picture, kept, std::filesystem::copy_options::overwrite_existing);
  {
    std::string bytes(20, '\0');
    std::ifstream(picture, std::ios::binary).read(bytes.data(), 20);
    std::ofstream(picture, std::ios::binary | std::ios::trunc).write(bytes.data(), 20);
  }
  ClearLastErrorMessage();
  TDataBase* w = OpenDatabase();
  EXPECT_FALSE(LastErrorMessage().isEmpty());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->SelectedRow(), 0);
  EXPECT_TRUE(w->Image()->pixmap().isNull());
  TDataBase* again = OpenDatabase();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(SubWindowsTitled(QString::fromStdString(LoadText(1006))), 1);
  std::filesystem::rename(kept, picture);
}

// A damaged record stops a search where it stands; the next search goes on
// after it. Letters typed into the grid search nothing.
// A sorted copy damaged alone is not trusted: the window lists the
// catalogue's own records, sorted, as zorbalin-cli catalogue does.
TEST_F(DatabaseWindowTest, ASortedCopyDamagedAloneListsTheCatalogue) {
  const std::string sorted = App().database.SortedCatalogueFileName();
  std::string bytes;
  {
    std::ifstream in(sorted, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GE(bytes.size(), 3u * 60);
  std::vector<std::string> want;
  {
    TDataBase* w = OpenDatabase();
    ASSERT_NE(w, nullptr);
    for (int r = 0; r < w->RowCount(); ++r) want.push_back(RowText(*w, r));
    delete App().databaseWindow->parentWidget();
    QApplication::processEvents();
  }
  std::string damaged = bytes;
  damaged.replace(1 * 60, 10, "\x01\x02garbage!");
  std::ofstream(sorted, std::ios::binary | std::ios::trunc).write(damaged.data(), std::streamsize(damaged.size()));
  TDataBase* w = OpenDatabase();
  ASSERT_NE(w, nullptr);
  std::vector<std::string> shown;
  for (int r = 0; r < w->RowCount(); ++r) shown.push_back(RowText(*w, r));
  std::ofstream(sorted, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  EXPECT_EQ(shown, want);
}

TEST_F(DatabaseWindowTest, ADamagedRecordStopsTheSearchWhereItStands) {
  TDataBase* w = OpenDatabase();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(App().mainForm->mdiArea()->currentSubWindow()->widget()->size(), QSize(508, 369));
  QTest::keyClick(w->Grid(), Qt::Key_D);
  EXPECT_EQ(w->SelectedRow(), 0);

  // Every row holds "DEJAVU"; record 2 of the sorted catalogue gets a
  // picture number that is no number, and so does the same record of the
  // catalogue (a copy out of step with it would not be read).
  const std::string sorted = App().database.SortedCatalogueFileName();
  const std::string catalogue = App().database.CatalogueFileName();
  auto readAll = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string bytes = readAll(sorted);
  const std::string catalogueBytes = readAll(catalogue);
  ASSERT_GE(bytes.size(), 4u * 60);
  std::string damaged = bytes;
  damaged.replace(2 * 60 + 53, 5, "  x12");
  std::string damagedCatalogue = catalogueBytes;
  const std::size_t at = catalogueBytes.find(bytes.substr(2 * 60, 60));
  ASSERT_EQ(at % 60, 0u);
  damagedCatalogue.replace(at + 53, 5, "  x12");
  std::ofstream(sorted, std::ios::binary | std::ios::trunc).write(damaged.data(), std::streamsize(damaged.size()));
  std::ofstream(catalogue, std::ios::binary | std::ios::trunc)
      .write(damagedCatalogue.data(), std::streamsize(damagedCatalogue.size()));

  w->SearchEdit()->setText(QStringLiteral("DEJAVU"));
  QTest::mouseClick(w->SearchButton(), Qt::LeftButton);
  EXPECT_EQ(w->SearchPosition(), 0);
  QTest::mouseClick(w->SearchAgainButton(), Qt::LeftButton);
  EXPECT_EQ(w->SearchPosition(), 1);
  ClearLastErrorMessage();
  QTest::mouseClick(w->SearchAgainButton(), Qt::LeftButton);
  EXPECT_FALSE(LastErrorMessage().isEmpty());
  EXPECT_EQ(w->SearchPosition(), 2);
  QTest::mouseClick(w->SearchAgainButton(), Qt::LeftButton);
  EXPECT_EQ(w->SearchPosition(), 3);
  EXPECT_EQ(w->SelectedRow(), 3);
  std::ofstream(sorted, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  std::ofstream(catalogue, std::ios::binary | std::ios::trunc)
      .write(catalogueBytes.data(), std::streamsize(catalogueBytes.size()));
}

TEST_F(DatabaseWindowTest, SourceButtonAndRowDoubleClickOpenTheFoundryPictureOnce) {
  TDataBase* w = OpenDatabase();
  ASSERT_NE(w, nullptr);
  const QString foundry = QString::fromStdString(FoundryName(App().database.ReadSortedEntry(0).Code));
  QTest::mouseClick(w->SourceButton(), Qt::LeftButton);
  EXPECT_EQ(SubWindowsTitled(foundry), 1);
  App().mainForm->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
  const QPoint row = w->Grid()->visualRect(w->Grid()->model()->index(0, 0)).center();
  QTest::mouseClick(w->Grid()->viewport(), Qt::LeftButton, {}, row);  // a double click starts as a click
  QTest::mouseDClick(w->Grid()->viewport(), Qt::LeftButton, {}, row);
  EXPECT_EQ(SubWindowsTitled(foundry), 1);
  EXPECT_EQ(App().mainForm->mdiArea()->currentSubWindow()->windowTitle(), foundry);
}

// Over a maximised child a picture window opens maximised like it, with the
// whole area, and the sibling is still maximised when it is active again.
TEST_F(DatabaseWindowTest, APictureWindowOverAMaximisedChildOpensMaximised) {
  TDataBase* w = OpenDatabase();
  ASSERT_NE(w, nullptr);
  auto* database = qobject_cast<QMdiSubWindow*>(w->parentWidget());
  ASSERT_NE(database, nullptr);
  database->showMaximized();
  QApplication::processEvents();
  const QRect whole = database->geometry();
  ASSERT_TRUE(database->isMaximized());
  QTest::mouseClick(w->SourceButton(), Qt::LeftButton);
  QApplication::processEvents();
  QMdiSubWindow* picture = App().mainForm->mdiArea()->currentSubWindow();
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture, database);
  EXPECT_TRUE(picture->isMaximized());
  EXPECT_EQ(picture->geometry(), whole);
  App().mainForm->mdiArea()->setActiveSubWindow(database);
  QApplication::processEvents();
  EXPECT_TRUE(database->isMaximized());
  EXPECT_EQ(database->geometry(), whole);
}

TEST_F(DatabaseWindowTest, DatabaseCommandWithoutCatalogueOnlyClosesTheWindow) {
  ASSERT_NE(OpenDatabase(), nullptr);
  const std::string idx = App().database.CatalogueFileName();
  std::filesystem::rename(idx, idx + ".away");
  App().mainForm->WindowDatabaseItemClick();
  std::filesystem::rename(idx + ".away", idx);
  EXPECT_EQ(App().databaseWindow, nullptr);
  EXPECT_EQ(SubWindowsTitled(QString::fromStdString(LoadText(1006))), 0);
}

TEST_F(DatabaseWindowTest, FoundryDialogListsSortedNamesAndOpensThePicked) {
  std::vector<std::string> want;
  for (int n = 300; !LoadText(n).empty(); ++n) want.push_back(LoadText(n).substr(0, LoadText(n).find(';')));
  // In order without regard to case, as a sorted list box keeps it.
  const auto folded = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const auto before = [&](const std::string& a, const std::string& b) { return folded(a) < folded(b); };
  ASSERT_FALSE(std::is_sorted(want.begin(), want.end(), before)) << "the table should not already be sorted";
  std::stable_sort(want.begin(), want.end(), before);
  ASSERT_FALSE(std::is_sorted(want.begin(), want.end())) << "the order with regard to case should differ";

  std::vector<std::string> listed;
  QString caption, selected;
  bool helpVisible = true, okEnabled = false;
  RunFoundries([&](THerstellDlg& dlg) {
    for (int i = 0; i < dlg.ListBox()->count(); ++i) listed.push_back(dlg.ListBox()->item(i)->text().toStdString());
    caption = dlg.windowTitle();
    selected = dlg.SelectedName();
    helpVisible = dlg.HelpButton()->isVisible();
    okEnabled = dlg.OkButton()->isEnabled();
    dlg.CancelButton()->click();
  });
  EXPECT_EQ(listed, want);
  EXPECT_EQ(caption.toStdString(), LoadText(1203));
  EXPECT_EQ(selected.toStdString(), want.front());
  EXPECT_FALSE(helpVisible);
  EXPECT_TRUE(okEnabled);
  EXPECT_EQ(App().mainForm->mdiArea()->subWindowList().size(), 0);

  // A double click on a name is OK; the second time the window is reused.
  const QString dejavu = QStringLiteral("DejaVu Fonts");
  for (int round = 0; round < 2; ++round) {
    RunFoundries([&](THerstellDlg& dlg) {
      const QList<QListWidgetItem*> items = dlg.ListBox()->findItems(dejavu, Qt::MatchExactly);
      ASSERT_EQ(items.size(), 1);
      QListWidget* list = dlg.ListBox();
      list->scrollToItem(items.front());
      const QPoint at = list->visualItemRect(items.front()).center();
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    });
    EXPECT_EQ(SubWindowsTitled(dejavu), 1) << round;
  }
}

}  // namespace
}  // namespace zor
