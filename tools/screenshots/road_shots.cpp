/*
 * Walks one identification through the real windows: it opens the page, marks and names one glyph
 * for each different letter, asks for the result and saves a picture at the main stages. The small
 * windows and an optional grey page follow in the same session. ZORBALIN_CONFIG_DIR points to a
 * temporary folder before the first setting is written, and the windows exist only between
 * CreatePermanentWindows and DestroyPermanentWindows. A step that fails its Require throws, which
 * ends the walk.
 */
#include <QTemporaryDir>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "engine/core/char_index.h"
#include "engine/scan/text_segmentation.h"
#include "gui/app/about_window.h"
#include "gui/app/error_box.h"
#include "gui/app/insert_cd_dialog.h"
#include "gui/app/main_form.h"
#include "gui/app/option_dialog.h"
#include "gui/app/progress_window.h"
#include "gui/app/settings.h"
#include "gui/app/start_up.h"
#include "gui/app/tip_window.h"
#include "gui/app/window_text.h"
#include "gui/app/zor_app.h"
#include "gui/app/zor_data_dlg.h"
#include "gui/recognition/tool_palette.h"
#include "gui/results/result_form.h"
#include "gui/scan/pel_pic.h"
#include "gui/scan/scan_form.h"
#include "platform/qt/image_io.h"
#include "screenshots.h"

namespace zor::shots {

namespace {

// The best font of the last run, as the log of the script shows it.
void PrintBest(const char* what) {
  // Entry 0 must exist, so callers check that Count() is above 0 first.
  const TFontEntry best = App().database.ReadFontEntry(App().session->Finder().Entry(0).Font);
  std::printf("%s: %s (%s)\n", what, best.Name.c_str(),
              FormatSimilarity(App().session->Finder().Entry(0).Distance).c_str());
}

// The small windows side by side.
void SmallWindows(const ShotSettings& s) {
  TFLogo logo;
  TInsertCDDialog prompt;
  TGauge& gauge = *App().progress;
  gauge.Reset();
  gauge.SetMessage(LoadText(text::kGeneratingPatterns));
  gauge.SetMaximum(100);
  WriteSetting("tip", "0000000");
  THinweisForm freshTips;
  freshTips.ShowTip(TTip::HowToContinue);
  TZorDataDlg& dataDlg = *App().zorDataDlg;
  dataDlg.SetPrompt(Text(text::kChoosePrivateDatabase));
  dataDlg.SetAllowNew(true);
  dataDlg.SetDirectory(QString::fromStdString(s.data));
  // The order here is the order from left to right. Some of these windows are locals and some
  // belong to App(), so at the end they are hidden, not deleted.
  QList<QWidget*> small = {&logo, &freshTips, App().options, &gauge, &prompt, &dataDlg};
  for (QWidget* w : small) w->show();
  gauge.SetPosition(60);
  Settle();
  // The width begins with the left margin and adds a gap after each window: widths of 200 and 300
  // give 10 + 210 + 310 = 530. The drawing loop steps x the same way, putting the second window at
  // 220.
  int width = 10, height = 0;
  for (QWidget* w : small) {
    width += w->width() + 10;
    height = std::max(height, w->height());
  }
  QImage sheet(width, height + 20, QImage::Format_RGB32);
  sheet.fill(QColor(0, 90, 110));
  QPainter painter(&sheet);
  int x = 10;
  for (QWidget* w : small) {
    painter.drawPixmap(x, 10, w->grab());
    x += w->width() + 10;
  }
  painter.end();
  for (QWidget* w : small) w->hide();
  SaveShot(sheet, s.out, "4-small-windows.png");
}

// A grey, turned scan: Black and white, Straighten, Find characters, Result.
void GreyPage(const ShotSettings& s) {
  App().mainForm->OpenScanFile(s.greyPage);
  Settle();
  for (const char* item : {"BlackWhiteItem", "StraightenItem", "FindCharactersItem"}) {
    App().mainForm->Action(item)->trigger();
    Settle();
    // Checked after each menu item, so that the reason names the step that failed and later steps
    // do not run on a bad page.
    Require(LastErrorMessage().isEmpty(), std::string(item) + ": " + LastErrorMessage().toStdString());
  }
  Require(App().session->Finder().StoredCharCount() >= 2, "the grey page's characters were not found");
  SaveShot(ScreenPicture(), s.out, "8-grey-page-found.png");
  App().palette->ResultButtonClick();
  Settle();
  Require(App().session->Finder().Count() > 0, "the grey page found no font");
  PrintBest("grey page");
  SaveShot(ScreenPicture(), s.out, "9-grey-page-result.png");
}

}  // namespace

void RoadOfOneIdentification(const ShotSettings& s) {
  QString text = s.text;
  // Blanks leave no glyph on the page, so without them letter i of the text belongs to glyph i: in
  // "AB C" the C is at 2.
  text.remove(QLatin1Char(' '));
  QTemporaryDir config;
  const QByteArray oldConfig = qgetenv("ZORBALIN_CONFIG_DIR");
  qputenv("ZORBALIN_CONFIG_DIR", config.path().toLocal8Bit());
  WriteSetting("DataDir", s.data);
  WriteSetting("tip", "1110000");

  Require(CreatePermanentWindows(), "the windows did not start");
  TMainForm* frame = App().mainForm;
  frame->show();
  Settle();
  SaveShot(ScreenPicture(), s.out, "1-main-window-with-palette.png");

  frame->OpenScanFile(s.page);
  Require(App().currentScan != nullptr, "the page did not open");
  Require(LastErrorMessage().isEmpty(), LastErrorMessage().toStdString());
  Settle();
  // The file is read a second time, apart from the window, to find where the glyphs lie. Their
  // seed points are then used unchanged as click positions in the scan's image.
  const Picture picture = LoadPicture(s.page.toStdString());
  Require(picture.isMonochrome(), "the page is not black and white");
  const std::vector<TSegmentedGlyph> glyphs = SegmentCharacters(picture.mono());
  // Extra glyphs do no harm, but with fewer the loop below would index past the end.
  Require(glyphs.size() >= std::size_t(text.size()), "fewer glyphs on the page than in its text");
  App().palette->SelectTool(0);  // the wand
  int named = 0;
  for (int i = 0; i < text.size(); ++i) {
    const char letter = text.at(i).toLatin1();
    // A letter is named once: in "noon" the first n and o fill their slots and the last two
    // letters are passed over. Characters without an index are skipped too, but i still moves on,
    // which keeps text and glyphs in step.
    if (CharIndex(letter) < 0 || App().session->Finder().SlotState(CharIndex(letter)) != chsEmpty) continue;
    const TPoint seed = glyphs[std::size_t(i)].seeds.front();
    QTest::mouseClick(App().currentScan->image(), Qt::LeftButton, {}, QPoint(seed.x, seed.y));
    // The key press names whatever is marked, so the mark must exist before it.
    Require(App().marked.HasMarkedCharacter(), std::string("the wand marked nothing for ") + letter);
    App().palette->CharKeyPress(letter);
    ++named;
  }
  Require(named >= 2, "fewer than two characters named");
  // One more character marked and left unnamed, to show the selection.
  const TPoint last = glyphs.back().seeds.front();
  QTest::mouseClick(App().currentScan->image(), Qt::LeftButton, {}, QPoint(last.x, last.y));
  Settle();
  SaveShot(ScreenPicture(), s.out, "2-scan-with-selection.png");

  App().palette->ResultButtonClick();
  Settle();
  Require(App().resultWindow != nullptr, "no result window");
  Require(App().session->Finder().Count() > 0, "the page found no font");
  PrintBest("best font");
  SaveShot(ScreenPicture(), s.out, "3-result-window.png");

  SmallWindows(s);
  // Comes last because it opens another scan and searches again in the same session, after the
  // first result has been printed and saved.
  if (!s.greyPage.isEmpty()) GreyPage(s);

  // The windows go while the temporary settings folder is still in force; the variable is put back
  // after that.
  DestroyPermanentWindows();
  qputenv("ZORBALIN_CONFIG_DIR", oldConfig);
}

}  // namespace zor::shots
