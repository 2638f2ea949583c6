// Draws the about picture (343 x 397, at most 256 colours) once:
//   g++ -std=c++20 -fPIC make_about.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_about
//   QT_QPA_PLATFORM=offscreen ./make_about about.png
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("about.png");
  QImage img(343, 397, QImage::Format_RGB32);
  const QColor red(200, 16, 24), dark(150, 8, 16), light(236, 80, 72);
  img.fill(red);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);

  // Letters of several faces scattered in lighter red behind the name.
  const char* faces[] = {"DejaVu Serif", "DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"};
  const char* letters = "AaGgRQ&fk";
  p.setPen(light);
  for (int i = 0; i < 9; ++i) {
    QFont f(QString::fromLatin1(faces[i % 4]));
    f.setPixelSize(54 + (i * 23) % 40);
    f.setItalic(i % 3 == 1);
    f.setBold(i % 2 == 0);
    p.setFont(f);
    p.drawText(QPointF(12 + (i * 97) % 300, 60 + (i * 71) % 230), QString(QChar(letters[i])));
  }

  // A magnifying glass over a large "Z".
  QFont big(QStringLiteral("DejaVu Serif"));
  big.setPixelSize(170);
  big.setBold(true);
  QPainterPath z;
  z.addText(QPointF(95, 215), big, QStringLiteral("Z"));
  p.fillPath(z, Qt::white);
  p.setPen(QPen(dark, 3));
  p.drawPath(z);
  p.setPen(QPen(Qt::white, 9));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(205, 120), 52, 52);
  p.setPen(QPen(Qt::white, 15, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(243, 158), QPointF(290, 205));

  // The name, and a quiet band below for the labels the window writes.
  QFont name(QStringLiteral("DejaVu Sans"));
  name.setPixelSize(44);
  name.setBold(true);
  p.setFont(name);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 240, 343, 60), Qt::AlignCenter, QStringLiteral("Zorbalin"));
  p.fillRect(QRect(0, 326, 343, 71), dark);
  p.end();

  const QImage indexed = img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
  return indexed.save(out, "PNG") ? 0 : 1;
}
