/*
 * Draws a line of text, skews it, opens it as a scan and drags the turn tool along its base line,
 * then saves the window before and after the release side by side. The ends of the drag are
 * measured from the skewed pixels, so they follow whatever text is given. Settings and files live
 * in a temporary folder that must be in force before the first WriteSetting.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "engine/scan/turn.h"
#include "gui/app/main_form.h"
#include "gui/app/settings.h"
#include "gui/app/start_up.h"
#include "gui/app/zor_app.h"
#include "gui/recognition/tool_palette.h"
#include "gui/scan/pel_pic.h"
#include "gui/scan/scan_form.h"
#include "platform/fonts/ft_rasteriser.h"
#include "platform/qt/image_io.h"
#include "screenshots.h"

namespace zor::shots {

namespace {

constexpr int kTurnTool = 5;

// The lowest black pixel of the columns [x0, x1), leftmost of that row.
QPoint LowestInk(const MonoBitmap& b, int x0, int x1) {
  // Starting at row -1 lets the first column be searched to the top. Later columns are searched
  // only below the best row, so a tie keeps the leftmost: ink at row 90 in columns 3 and 7 gives
  // column 3. Without ink the result stays (-1, -1).
  QPoint best(-1, -1);
  for (int x = x0; x < x1; ++x)
    for (int y = b.height() - 1; y > best.y(); --y)
      if (b.isBlack(x, y)) {
        best = QPoint(x, y);
        break;
      }
  return best;
}

// Where the base line lies under the first and the last quarter of the ink.
std::pair<QPoint, QPoint> BaseLineEnds(const MonoBitmap& b) {
  int left = -1, right = -1;
  for (int x = 0; x < b.width(); ++x)
    for (int y = 0; y < b.height(); ++y)
      if (b.isBlack(x, y)) {
        if (left < 0) left = x;
        right = x + 1;
        break;
      }
  // right is one past the last inked column. Ink in columns 40 to 439 gives a quarter of 100 and
  // the ranges [40, 140) and [340, 440).
  const int quarter = (right - left) / 4;
  return {LowestInk(b, left, left + quarter), LowestInk(b, right - quarter, right)};
}

}  // namespace

void TurnedPage(const ShotSettings& s) {
  QTemporaryDir box;
  const QByteArray oldConfig = qgetenv("ZORBALIN_CONFIG_DIR");
  qputenv("ZORBALIN_CONFIG_DIR", (box.path() + "/config").toLocal8Bit());
  const std::string dir = box.path().toStdString();
  // An empty catalogue: start-up finds a database and asks for nothing.
  std::filesystem::create_directories(dir + "/db");
  // The temporary stream creates the file and closes it within this statement, leaving it with no
  // bytes.
  std::ofstream(dir + "/db/FONTLIST.IDX");
  WriteSetting("DataDir", dir + "/db/");
  WriteSetting("tip", "1110000");

  // A page of the script's text at a size that fits the screen twice over.
  const QString text = s.text.isEmpty() ? QStringLiteral("Hamburg fonts") : s.text;
  // Stays without ink when the font cannot be selected, which the check after drawing reports.
  MonoBitmap page;
  auto raster = MakeFreeTypeRasteriser();
  if (raster->SelectFont("DejaVu Serif", ' ', FontSize{FontSize::Kind::CellHeight, 90})) {
    const std::string line = text.toStdString();
    // The 80 extra columns are 40 on either side of the text, which is drawn from x = 40.
    page = MonoBitmap(raster->TextWidth(line) + 80, 180);
    raster->DrawText(page, 40, 40, line);
  }
  Require(page.hasInk(), "DejaVu Serif is not installed");
  MonoBitmap skewed = page;
  TurnPicture(skewed, 0, 0, 100, 5, false, nullptr);
  const std::string path = dir + "/skewed.bmp";
  SavePictureBmp(Picture(skewed), path);

  Require(CreatePermanentWindows(), "the windows did not start");
  TMainForm* frame = App().mainForm;
  frame->resize(std::max(700, skewed.width() + 80), std::max(500, skewed.height() + 160));
  frame->show();
  frame->OpenScanFile(QString::fromStdString(path));
  Require(App().currentScan != nullptr, "the crooked page did not open");
  Settle();
  App().palette->SelectTool(kTurnTool);
  auto [left, right] = BaseLineEnds(skewed);
  TPelPic* image = App().currentScan->image();
  QTest::mousePress(image, Qt::LeftButton, {}, left);
  // The event is built by hand to state that the left button is held during the move. The changed
  // button is NoButton, as a move neither presses nor releases one.
  QMouseEvent move(QEvent::MouseMove, QPointF(right), QPointF(image->mapToGlobal(right)), Qt::NoButton,
                   Qt::LeftButton, {});
  QApplication::sendEvent(image, &move);
  Settle();
  // The scan window as it stands, the band along the base line or turned.
  auto shot = [] { return App().currentScan->parentWidget()->grab().toImage(); };
  // Must be taken between press and release, while the drag is still under way.
  const QImage before = shot();
  QTest::mouseRelease(image, Qt::LeftButton, {}, right);
  Settle();
  Settle();
  const QImage after = shot();

  // The 30 is three gaps of 10: two pictures 700 wide give a sheet of 1430, the second starting at
  // 720.
  QImage sheet(before.width() + after.width() + 30, std::max(before.height(), after.height()) + 20,
               QImage::Format_RGB32);
  sheet.fill(QColor(0, 90, 110));
  QPainter painter(&sheet);
  painter.drawImage(10, 10, before);
  painter.drawImage(before.width() + 20, 10, after);
  painter.end();
  SaveShot(sheet, s.out, "5-turned-page.png");

  DestroyPermanentWindows();
  qputenv("ZORBALIN_CONFIG_DIR", oldConfig);
}

}  // namespace zor::shots
