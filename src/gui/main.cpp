// zorbalin: the program's windows.
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

#include "gui/app/command_line.h"
#include "gui/app/main_form.h"
#include "gui/app/start_up.h"
#include "gui/app/zor_app.h"

int main(int argc, char** argv) {
  // Answered before QApplication, which needs a display.
  if (const auto reply = zor::ConsoleReply(std::vector<std::string>(argv + 1, argv + argc))) {
    std::fputs(reply->c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // Fractional desktop scales are passed through unrounded; the scan window
  // paints its picture in device pixels, so the 1:1 view stays sharp.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  // The installed desktop entry and icon carry this name; Wayland matches
  // windows to their entry by it.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.zorbalin.Zorbalin"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.zorbalin.Zorbalin")));

  if (!zor::CreatePermanentWindows()) return 0;  // the user gave up at the CD prompt
  zor::TMainForm* main = zor::App().mainForm;
  QObject::connect(main, &zor::TMainForm::Closed, &app, &QCoreApplication::quit);
  main->show();
  // --generator: the generator window over the main window, as its shortcut
  // Ctrl+Shift+G opens it.
  if (QCoreApplication::arguments().contains(QStringLiteral("--generator")))
    if (QAction* generator = main->Action("Datenbank2"))
      QTimer::singleShot(0, generator, &QAction::trigger);
  const int rc = app.exec();
  zor::DestroyPermanentWindows();
  return rc;
}
