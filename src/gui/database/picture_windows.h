#pragma once
#include <string>

#include <QImage>
#include <QRect>
#include <QScrollArea>

#include "engine/core/picture.h"

class QLabel;
class QMdiSubWindow;
class QPrinter;

namespace zor {

struct TFontEntry;

// A child window showing one picture file (a font or a foundry picture) at
// its own size, scrolling when the window is smaller. Its caption names it:
// picture windows are found again by caption.
class TPictureForm : public QScrollArea {
  Q_OBJECT
 public:
  static constexpr int kDefaultWidth = 173;
  static constexpr int kDefaultHeight = 128;

  explicit TPictureForm(QWidget* parent = nullptr);

  // Shows the picture (an empty one clears the window).
  void SetPicture(const Picture& picture);
  const QImage& Image() const { return image_; }
  QLabel* ImageLabel() const { return label_; }

 private:
  QLabel* label_ = nullptr;
  QImage image_;
};

// Font picture window of a catalogue entry: nothing when the entry has no
// picture file; the window with the entry's display text as caption is
// brought to the front unchanged, else one is opened and the picture loaded.
// Throws ZorError when the file cannot be read (the new window stays open,
// empty). Needs the main window.
void ShowFontPicture(const TFontEntry& entry);
// The same for a foundry's description picture, captioned with its name.
void ShowFoundryPicture(const std::string& code);
// The same with a given picture path and caption (empty path: nothing).
void ShowPictureWindow(const QString& path, const QString& caption);

// The first child of the main window whose caption is exactly `caption`.
QMdiSubWindow* FindPictureWindow(const QString& caption);

// Reads the file into the window and fits the window to it. Throws ZorError
// when the file cannot be read; the window is then left empty.
void LoadPicture(TPictureForm* window, const std::string& path);
// Makes the window's client area the picture's size, unless it is minimised
// or maximised, clipped to the main window's client area.
void FitToPicture(TPictureForm* window);

// Where a picture lands on a page: scaled by the smaller of the two ratios,
// sizes truncated, centred. Empty for an empty picture or page.
QRect PrintTargetRect(const QSize& page, const QSize& picture);
// Prints the window's picture scaled to the printer's page; nothing for an
// empty picture or target. Returns the target rectangle in printer units
// (empty when nothing was printed). Throws ZorError when printing cannot start.
QRect PrintPicture(TPictureForm* window, QPrinter& printer);

}  // namespace zor
