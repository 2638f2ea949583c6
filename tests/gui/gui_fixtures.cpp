/*
 * Starts the program's permanent windows over a data directory made for the suite and takes them
 * down afterwards. Suite set-up puts the data directory into the settings before it creates the
 * windows, since start-up works from it; tear-down destroys the windows before it deletes the
 * directory under them. Static flags remember what set-up achieved, so that tear-down undoes no
 * more than that and SetUp can fail a test with the reason. RenderPage draws test pages and
 * RunTool runs the outside programs, among them the one that builds the database.
 */
#include "gui_fixtures.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>

#include "engine/app/profile.h"
#include "gui/app/main_form.h"
#include "gui/app/settings.h"
#include "gui/app/start_up.h"
#include "gui/app/tip_window.h"
#include "gui/app/zor_app.h"
#include "gui/scan/scan_form.h"
#include "platform/fonts/ft_rasteriser.h"

namespace zor::test {

MonoBitmap RenderPage(int width, int height, const std::string& text, int x, int y) {
  MonoBitmap page(width, height);
  auto raster = MakeFreeTypeRasteriser();
  if (!raster->SelectFont("DejaVu Sans", ' ', FontSize{FontSize::Kind::CellHeight, 48})) return page;
  raster->DrawText(page, x, y, text);
  return page;
}

bool RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  // A program that could not be started gives false here too; after a timeout the QProcess
  // destructor kills what still runs.
  if (!p.waitForFinished(120000)) return false;
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// ---------------------------------------------------------------- ScanWindowFixture

void ScanWindowFixture::SetUpTestSuite() {
  SetModalDialogsForTests(true);
  // Windows left up by an earlier suite are used as they are; ownWindows_ stays false, so this
  // suite's tear-down leaves them standing.
  if (App().mainForm) return;
  dataDir_ = new Sandbox;
  dataDir_->writeFile("FONTLIST.IDX", "");
  TProfile& profile = Profile1();
  profile.SetDefaultText("");
  profile.SetEntry("DataDir");
  profile.SetText(dataDir_->str());
  ASSERT_TRUE(CreatePermanentWindows());
  ownWindows_ = true;
  App().mainForm->resize(900, 700);
  App().mainForm->show();
}

void ScanWindowFixture::TearDownTestSuite() {
  if (ownWindows_) DestroyPermanentWindows();
  ownWindows_ = false;
  delete dataDir_;
  dataDir_ = nullptr;
}

void ScanWindowFixture::SetUp() {
  ASSERT_NE(App().mainForm, nullptr);
  ASSERT_NE(App().palette, nullptr);
  App().mainForm->resize(900, 700);
  QApplication::processEvents();
}

TFrmTools* ScanWindowFixture::palette() { return App().palette; }
TPelPic* ScanWindowFixture::pic() { return App().currentScan->image(); }

// ---------------------------------------------------------------- DejaVuDatabaseFixture

void DejaVuDatabaseFixture::StartOnDatabase(
    const std::function<void(const std::string& dir)>& addPictures) {
  box = new Sandbox;
  dbDir = (*box / "db").string() + "/";
  built = RunTool(QStringLiteral(ZORBALIN_CLI_PATH),
                  {QStringLiteral("build-database"), QString::fromStdString(dbDir),
                   QStringLiteral("--family"), QStringLiteral("DejaVu Sans*")});
  if (built && addPictures) addPictures(dbDir);
  SetModalDialogsForTests(true);
  WriteSetting("DataDir", dbDir);
  // After a failed build the windows are not attempted; built and started are kept apart so that
  // SetUp can name the step that failed.
  started = built && CreatePermanentWindows();
  if (started) {
    App().mainForm->resize(1000, 760);
    App().mainForm->show();
  }
}

void DejaVuDatabaseFixture::TearDownTestSuite() {
  if (started) DestroyPermanentWindows();
  WriteSetting("DataDir", "");
  delete box;
  box = nullptr;
}

void DejaVuDatabaseFixture::SetUp() {
  ASSERT_TRUE(built) << "zorbalin-cli build-database failed";
  ASSERT_TRUE(started) << "the program did not start on the test database";
  App().mainForm->WindowCloseAllItemClick();
}

int DejaVuDatabaseFixture::SubWindowsTitled(const QString& caption) {
  int n = 0;
  for (QMdiSubWindow* sub : App().mainForm->mdiArea()->subWindowList()) n += sub->windowTitle() == caption;
  return n;
}

}  // namespace zor::test
