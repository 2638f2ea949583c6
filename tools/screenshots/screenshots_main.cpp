// zorbalin-screenshots OUTPUT_DIR: the windows driven through the road of
// one identification, captured with QWidget::grab. scripts/screenshots.sh
// runs it under a virtual X server with these settings in the environment:
//   ZORBALIN_SCREENSHOT_DATA       the database
//   ZORBALIN_SCREENSHOT_PAGE       a page set in DejaVu Serif
//   ZORBALIN_SCREENSHOT_TEXT       the text on it
//   ZORBALIN_SCREENSHOT_GREY_PAGE  a grey, turned scan (optional)
#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <exception>

#include "gui/app/main_form.h"
#include "gui/app/tip_window.h"
#include "gui/app/zor_app.h"
#include "gui/recognition/tool_palette.h"
#include "screenshots.h"

namespace zor::shots {

void SaveShot(const QImage& image, const QString& out, const char* name) {
  Require(image.save(out + "/" + QString::fromLatin1(name)), std::string("cannot save ") + name);
}

void Settle() {
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(10);
  }
}

QImage ScreenPicture() {
  QWidget* frame = App().mainForm;
  QWidget* palette = App().palette;
  const QRect all = frame->frameGeometry().united(palette->frameGeometry()).adjusted(-5, -5, 5, 5);
  QImage shot(all.size(), QImage::Format_RGB32);
  shot.fill(QColor(0, 90, 110));
  QPainter p(&shot);
  p.drawPixmap(frame->geometry().topLeft() - all.topLeft(), frame->grab());
  p.drawPixmap(palette->geometry().topLeft() - all.topLeft(), palette->grab());
  return shot;
}

}  // namespace zor::shots

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zorbalin-screenshots OUTPUT_DIR\n");
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  // Dialogs that would wait for a user are recorded instead of shown.
  zor::SetModalDialogsForTests(true);
  zor::shots::ShotSettings s;
  s.out = QString::fromLocal8Bit(argv[1]);
  s.data = qEnvironmentVariable("ZORBALIN_SCREENSHOT_DATA").toStdString();
  s.page = qEnvironmentVariable("ZORBALIN_SCREENSHOT_PAGE");
  s.text = qEnvironmentVariable("ZORBALIN_SCREENSHOT_TEXT");
  s.greyPage = qEnvironmentVariable("ZORBALIN_SCREENSHOT_GREY_PAGE");
  try {
    zor::shots::TurnedPage(s);
    zor::shots::GeneratorWindow(s);
    zor::shots::RoadOfOneIdentification(s);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zorbalin-screenshots: %s\n", e.what());
    return 1;
  }
  return 0;
}
