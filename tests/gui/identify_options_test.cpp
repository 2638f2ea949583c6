// File/Options' identification settings: ordering close fonts by their
// proportions and what a grey page's characters are measured on, given to
// the session, kept in the settings and read again at the next start.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/app/text_table.h"
#include "engine/core/char_index.h"
#include "engine/core/picture.h"
#include "engine/scan/text_segmentation.h"
#include "gui/app/main_form.h"
#include "gui/app/option_dialog.h"
#include "gui/app/settings.h"
#include "gui/app/start_up.h"
#include "gui/app/zor_app.h"
#include "gui/recognition/tool_palette.h"
#include "gui/scan/pel_pic.h"
#include "gui/scan/scan_form.h"
#include "platform/qt/image_io.h"

#include "gui_fixtures.h"

namespace zor {
namespace {

class IdentifyOptionsTest : public test::DejaVuDatabaseFixture {
 protected:
  // The settings and the session outlive a test, so both go back to the defaults: an empty text
  // reads as refine off and grey on. The session is missing if a restart inside a test failed.
  void TearDown() override {
    WriteSetting("Refine", "");
    WriteSetting("Features", "");
    if (App().session) ApplyIdentifySettings(ReadIdentifySettings(), *App().session);
  }

  // File/Options answered by answer (which clicks OK or Abort).
  static void Options(const std::function<void(TOptionDlg*)>& answer) {
    // The menu command does not return while its modal dialog is open, so the answer must be
    // waiting before the call. A timer of interval 0 looks for the dialog on each turn of its
    // event loop, and stops before answering so that the answer is given once.
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dlg = qobject_cast<TOptionDlg*>(QApplication::activeModalWidget());
      if (!dlg) return;
      poll.stop();
      answer(dlg);
    });
    poll.start();
    App().mainForm->FileOptionsItemClick();
  }

  // The conclusion's fonts, in order.
  static std::vector<std::int32_t> Fonts() {
    std::vector<std::int32_t> out;
    const TPatternFinder& f = App().session->Finder();
    for (int k = 0; k < f.Count(); ++k) out.push_back(f.Entry(k).Font);
    return out;
  }
};

// Each round takes one case through OK, Abort and a restart, in that order: the Abort step needs
// the values OK stored, and the restart shows that they and not the aborted ones were kept. The
// first case differs from the defaults in both settings.
TEST_F(IdentifyOptionsTest, TheSettingsReachTheSessionAndOutliveTheWindows) {
  const struct Case {
    bool refine, grey;
    const char *refineText, *featuresText;
  } cases[] = {{true, false, "1", "binary"}, {false, true, "0", "grey"}, {true, true, "1", "grey"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.refineText) + " " + c.featuresText);
    Options([&](TOptionDlg* d) {
      EXPECT_EQ(d->RefineBox()->text().toStdString(), LoadText(1270));
      ASSERT_EQ(d->FeaturesBox()->count(), 2);
      d->RefineBox()->setChecked(c.refine);
      // Entry 0 of the box is grey and entry 1 is binary.
      d->FeaturesBox()->setCurrentIndex(c.grey ? 0 : 1);
      d->OkButton()->click();
    });
    EXPECT_EQ(App().session->Refine(), c.refine);
    EXPECT_EQ(App().session->FeatureMode(), c.grey ? TFeatureMode::Grey : TFeatureMode::Binary);
    EXPECT_EQ(ReadSetting("Refine"), c.refineText);
    EXPECT_EQ(ReadSetting("Features"), c.featuresText);

    // Abort changes neither the session nor the settings.
    Options([&](TOptionDlg* d) {
      // Both controls are set to the opposite of what was stored, so a value that slipped through
      // Abort would show.
      d->RefineBox()->setChecked(!c.refine);
      d->FeaturesBox()->setCurrentIndex(c.grey ? 1 : 0);
      d->CancelButton()->click();
    });
    EXPECT_EQ(App().session->Refine(), c.refine);
    EXPECT_EQ(ReadSetting("Refine"), c.refineText);

    // The next start reads them.
    DestroyPermanentWindows();
    // The suite's tear-down later destroys this second set of windows, for which started is still
    // true.
    ASSERT_TRUE(CreatePermanentWindows());
    App().mainForm->show();
    EXPECT_EQ(App().session->Refine(), c.refine);
    EXPECT_EQ(App().session->FeatureMode(), c.grey ? TFeatureMode::Grey : TFeatureMode::Binary);
    EXPECT_EQ(App().options->RefineBox()->isChecked(), c.refine);
    EXPECT_EQ(App().options->FeaturesBox()->currentIndex(), c.grey ? 0 : 1);
  }
}

// Of the texts tried, "1" alone turns refine on, while "yes" and "2" leave it off; "binary" in
// capitals or small letters turns grey off, and an unknown word such as "black" counts as grey.
TEST_F(IdentifyOptionsTest, ByDefaultRefineIsOffAndGreyPagesAreMeasuredInGrey) {
  const struct {
    const char *refine, *features;
    TIdentifySettings want;
  } cases[] = {{"", "", {false, true}},     {"1", "BINARY", {true, false}}, {"0", "grey", {false, true}},
               {"yes", "black", {false, true}}, {"2", "binary", {false, false}}};
  for (const auto& c : cases) {
    WriteSetting("Refine", c.refine);
    WriteSetting("Features", c.features);
    EXPECT_EQ(ReadIdentifySettings(), c.want) << c.refine << " " << c.features;
  }
}

// Result with the box ticked gives the conclusion that ordering the plain
// one by the proportions gives: on small monospaced text a near design
// comes first unless the glyphs' widths are asked.
TEST_F(IdentifyOptionsTest, RefineOrdersTheConclusionOfEveryRun) {
  const std::string page = (*box / "refine.pbm").string();
  const QString bin = QFileInfo(QStringLiteral(ZORBALIN_CLI_PATH)).absolutePath();
  ASSERT_TRUE(test::RunTool(bin + QStringLiteral("/zorbalin-render"),
                            {QStringLiteral("--font"), QStringLiteral("DejaVu Sans Mono"),
                             QStringLiteral("--cell"), QStringLiteral("30"), QStringLiteral("bdqHn"),
                             QString::fromStdString(page)}));
  const std::vector<TSegmentedGlyph> glyphs = SegmentCharacters(LoadPicture(page).mono());
  // One glyph for each letter, in reading order, is what lets letters[i] name glyphs[i]. The page
  // is segmented here from the same file the window opens, so the seeds are valid click positions.
  ASSERT_EQ(glyphs.size(), 5u);
  App().mainForm->OpenScanFile(QString::fromStdString(page));
  ASSERT_NE(App().currentScan, nullptr);
  App().palette->SelectTool(0);
  const std::string letters = "bdqHn";
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const TPoint seed = glyphs[i].seeds.front();
    // The wand click makes the glyph the current character, and the key press then names it.
    QTest::mouseClick(App().currentScan->image(), Qt::LeftButton, {}, QPoint(seed.x, seed.y));
    App().palette->CharKeyPress(letters[i]);
  }
  ASSERT_EQ(App().session->Named().size(), glyphs.size());
  App().palette->ResultButtonClick();
  ASSERT_GT(App().session->Finder().Count(), 1);
  const std::vector<std::int32_t> plain = Fonts();
  // Reorders the present conclusion in place with the option still off, which gives the order a
  // run with the box ticked must reach by itself.
  App().session->RefineByProportions();
  const std::vector<std::int32_t> refined = Fonts();
  ASSERT_NE(refined, plain) << "the page must hold a near tie that the proportions decide";
  EXPECT_EQ(App().database.ReadFontEntry(refined.front()).Name, "DejaVu Sans Mono");

  Options([](TOptionDlg* d) {
    d->RefineBox()->setChecked(true);
    d->OkButton()->click();
  });
  App().palette->ResultButtonClick();
  EXPECT_EQ(Fonts(), refined);
  Options([](TOptionDlg* d) {
    d->RefineBox()->setChecked(false);
    d->OkButton()->click();
  });
  // The same named characters are searched afresh, so the plain order must return: refining leaves
  // nothing behind in the session.
  App().palette->ResultButtonClick();
  EXPECT_EQ(Fonts(), plain);
}

}  // namespace
}  // namespace zor
