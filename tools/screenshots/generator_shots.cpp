/*
 * Makes a new database in a temporary folder, starts the windows on it and clicks through the
 * generator for two font variants. A timer photographs the modal progress window while the click
 * that opened it is still being handled. DataDir and AltDataDir are redirected for the run and
 * written back on the normal path.
 */
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "engine/database/database.h"
#include "engine/database/database_handles.h"
#include "gui/app/main_form.h"
#include "gui/app/settings.h"
#include "gui/app/start_up.h"
#include "gui/app/zor_app.h"
#include "gui/generator/data_base_generator.h"
#include "gui/generator/patgen_form.h"
#include "screenshots.h"

namespace zor::shots {

void GeneratorWindow(const ShotSettings& s) {
  QTemporaryDir target;
  const std::string data = target.path().toStdString() + "/ZORDATA";
  {
    std::filesystem::create_directories(data);
    // The handles live only in this block, so they are gone before the windows start on the same
    // folder.
    TDatabaseHandles h;
    h.SetDatabaseDirectory(2, data);
    Require(h.CreateDatabase(2), "cannot make a database in " + data);
  }
  const std::string oldAlt = ReadSetting("AltDataDir");
  const std::string oldData = ReadSetting("DataDir");
  WriteSetting("DataDir", data + "/");
  Require(CreatePermanentWindows(), "the windows did not start");
  // The redirected DataDir is needed just for start-up, so the old value returns at once.
  WriteSetting("DataDir", oldData);
  App().database = TDatabase(data);
  WriteSetting("AltDataDir", data);
  {
    // The main form is its parent, so the block ends this window before DestroyPermanentWindows
    // runs.
    TDataBaseGenerator w(App().mainForm);
    w.show();
    if (!w.BtnTrueType()->isChecked()) QTest::mouseClick(w.BtnTrueType(), Qt::LeftButton);
    // The progress window is modal: caught from the event loop it runs.
    QImage progressShot;
    QTimer watch;
    // An interval of 0 fires on each pass of the event loop, which gives the best chance of
    // meeting the count tested below.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* f = qobject_cast<TPatgenForm*>(QApplication::activeModalWidget());
      // Only the first picture taken at exactly 32 characters is kept; the null test stops the
      // second variant from replacing it.
      if (f && progressShot.isNull() && f->CharactersDone() == 32) progressShot = f->grab().toImage();
    });
    watch.start();
    for (const char* variant : {"DejaVu Sans <bol>", "DejaVu Sans"}) {
      QList<QListWidgetItem*> items = w.LoadedFontList()->findItems(QString::fromLatin1(variant), Qt::MatchExactly);
      Require(!items.isEmpty(), std::string(variant) + " is not installed");
      w.LoadedFontList()->setCurrentItem(items.first());
      w.LoadedFontList()->scrollToItem(items.first());
      QTest::mouseClick(w.BtnGenerate(), Qt::LeftButton);
    }
    for (int i = 0; i < 20; ++i) QTest::qWait(10);
    SaveShot(w.grab().toImage(), s.out, "6-generator-window.png");
    Require(!progressShot.isNull(), "the pattern generator was not seen at work");
    SaveShot(progressShot, s.out, "7-pattern-generator.png");
  }
  WriteSetting("AltDataDir", oldAlt);
  DestroyPermanentWindows();
}

}  // namespace zor::shots
