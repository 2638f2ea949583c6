// A grey scan in the scan window: Edit/Black and white keeps the grey page
// beside the ink, the wand's characters are measured on it as the session
// of a page of its own measures them, and the page commands and editing
// tools keep it or fall back to counting black and white.
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/char_index.h"
#include "engine/identify/identification_session.h"
#include "engine/scan/text_segmentation.h"
#include "engine/scan/turn.h"
#include "gui/app/main_form.h"
#include "gui/app/zor_app.h"
#include "gui/recognition/tool_palette.h"
#include "gui/scan/pel_pic.h"
#include "gui/scan/scan_form.h"
#include "platform/qt/image_io.h"

#include "gui_fixtures.h"

namespace zor {
namespace {

constexpr int kWand = 0, kEraser = 3, kFilter = 4;

// Paper 220 less 19 for each ink pixel of the 3 x 3 around: a soft scan.
ColourBitmap SoftGrey(const MonoBitmap& page) {
  ColourBitmap grey(page.width(), page.height());
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      int inked = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int u = x + dx, v = y + dy;
          inked += u >= 0 && v >= 0 && u < page.width() && v < page.height() && page.isBlack(u, v);
        }
      const int v = 220 - 19 * inked;
      grey.setPixel(x, y, MakeRgb(v, v, v));
    }
  return grey;
}

class GreyPageTest : public test::ScanWindowFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScanWindowFixture::SetUp());
    MonoBitmap page = test::RenderPage(620, 130, "HEIMAT ZIMMER", 20, 30);
    ASSERT_TRUE(page.hasInk()) << "DejaVu Sans is not installed";
    TurnPicture(page, 0, 0, 100, 6, false, nullptr);  // a crooked scan
    grey_ = SoftGrey(page);
    const std::string path = (box_ / "grey.bmp").string();
    SavePictureBmp(Picture(grey_), path);
    App().mainForm->OpenScanFile(QString::fromStdString(path));
    QApplication::processEvents();
    ASSERT_NE(App().currentScan, nullptr);
    App().session->SetFeatureMode(TFeatureMode::Grey);
  }

  static TScanForm* scan() { return App().currentScan; }
  static void Trigger(const char* item) { App().mainForm->Action(item)->trigger(); }
  // The first glyph's seed on the picture as it is now.
  static QPoint FirstGlyph() {
    const std::vector<TSegmentedGlyph> glyphs = SegmentCharacters(scan()->picture().mono());
    EXPECT_FALSE(glyphs.empty());
    if (glyphs.empty()) return {};
    return {glyphs.front().seeds.front().x, glyphs.front().seeds.front().y};
  }
  // A wand click on the first glyph: whether the session measures it in grey.
  static bool ClickedInGrey() {
    palette()->SelectTool(kWand);
    const QPoint p = FirstGlyph();
    QTest::mouseClick(pic(), Qt::LeftButton, {}, p);
    EXPECT_TRUE(App().marked.HasMarkedCharacter());
    return App().session->WindowCharacterIsGrey();
  }

  ColourBitmap grey_;
};

TEST_F(GreyPageTest, BlackAndWhiteAndStraightenKeepTheGreyPageAsTheSessionsOwnRoadDoes) {
  TIdentificationSession own(App().database);
  own.SetPage(Picture(grey_));
  own.MakePageInk(ThresholdChoice{});
  own.SetFeatureMode(TFeatureMode::Grey);

  Trigger("BlackWhiteItem");
  ASSERT_TRUE(scan()->picture().isMonochrome());
  EXPECT_EQ(scan()->picture().mono(), own.Page().mono());
  EXPECT_TRUE(ClickedInGrey());

  ASSERT_TRUE(own.Straighten());
  ASSERT_TRUE(own.Preparation().turned) << "the page must be crooked";
  Trigger("StraightenItem");
  ASSERT_EQ(scan()->picture(), own.Page()) << "turned as grey and made ink anew";
  const QPoint seed = FirstGlyph();
  own.ClickInk(seed.x(), seed.y(), scReplace);
  ASSERT_TRUE(own.Name(CharIndex('H')) == srDone);
  EXPECT_TRUE(ClickedInGrey());
  scan()->FormKeyPress(QStringLiteral("H"));
  ASSERT_FALSE(App().session->Named().empty());
  EXPECT_TRUE(App().session->Named().back().grey);
  EXPECT_EQ(App().session->Finder().Slot(CharIndex('H')).Features, own.Finder().Slot(CharIndex('H')).Features);

  // Undo brings the crooked ink back, and its grey page with it.
  App().mainForm->Action("Widerrufen1")->trigger();
  EXPECT_NE(scan()->picture(), own.Page());
  EXPECT_TRUE(ClickedInGrey());
  App().mainForm->Action("Widerrufen1")->trigger();
  EXPECT_EQ(scan()->picture(), own.Page());
  EXPECT_TRUE(ClickedInGrey());
}

TEST_F(GreyPageTest, ErasingKeepsTheGreyPageAndAddingInkFallsBackToBlackAndWhite) {
  Trigger("BlackWhiteItem");
  const MonoBitmap ink = scan()->picture().mono();
  palette()->SelectTool(kEraser);
  const QPoint glyph = FirstGlyph();
  // Across the page below the first glyph's seed: the glyphs lose their feet.
  QTest::mousePress(pic(), Qt::LeftButton, {}, QPoint(10, glyph.y() + 30));
  QMouseEvent move(QEvent::MouseMove, QPointF(600, glyph.y() + 30),
                   QPointF(pic()->mapToGlobal(QPoint(600, glyph.y() + 30))), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(pic(), &move);
  QTest::mouseRelease(pic(), Qt::LeftButton, {}, QPoint(600, glyph.y() + 30));
  ASSERT_NE(scan()->picture().mono(), ink) << "the eraser must take ink away";
  EXPECT_TRUE(ClickedInGrey());

  // A filter click on paper inverts the page: ink where the grey has none.
  palette()->SelectTool(kFilter);
  QTest::mouseClick(pic(), Qt::LeftButton, {}, QPoint(2, 2));
  ASSERT_TRUE(scan()->picture().mono().isBlack(2, 2));
  palette()->SelectTool(kWand);
  QTest::mouseClick(pic(), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_FALSE(App().session->WindowCharacterIsGrey());
  App().mainForm->Action("Widerrufen1")->trigger();
  EXPECT_TRUE(ClickedInGrey()) << "undone, the page fits the grey page again";

  // Binary asked for: counted in black and white, grey page or not.
  App().session->SetFeatureMode(TFeatureMode::Binary);
  ClickedInGrey();
  const int ch = CharIndex('x');
  App().session->Forget(ch);
  scan()->FormKeyPress(QStringLiteral("x"));
  ASSERT_FALSE(App().session->Named().empty());
  EXPECT_FALSE(App().session->Named().back().grey);
  App().session->Forget(ch);
}

}  // namespace
}  // namespace zor
