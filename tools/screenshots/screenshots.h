#pragma once
// The drivers of zorbalin-screenshots: each walks the real windows through
// one part of the program and saves what they show as PNG files.
#include <QImage>
#include <QString>

#include <stdexcept>
#include <string>

namespace zor::shots {

// Where the pictures go and what the road is walked on.
struct ShotSettings {
  QString out;        // folder for the PNG files
  std::string data;   // the database, ending in '/'
  QString page;       // a black-and-white page set in DejaVu Serif
  QString text;       // the text on that page
  QString greyPage;   // a grey, turned scan; none: 8 and 9 are left out
};

// Stops the run with the reason when cond is false.
inline void Require(bool cond, const std::string& what) {
  if (!cond) throw std::runtime_error(what);
}
void SaveShot(const QImage& image, const QString& out, const char* name);

// Lets the windows lay out and paint.
void Settle();
// The frame and the palette as they stand on the screen.
QImage ScreenPicture();

// 1 to 4, 8 and 9: an identification from an empty frame to the result,
// the small windows, and a grey page made ready by the Edit menu.
void RoadOfOneIdentification(const ShotSettings& s);
// 5: a crooked page with the turn tool's drag line, and turned.
void TurnedPage(const ShotSettings& s);
// 6 and 7: the generator window and the pattern generator at work.
void GeneratorWindow(const ShotSettings& s);

}  // namespace zor::shots
