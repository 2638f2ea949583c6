#pragma once
#include <memory>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "engine/core/picture.h"
#include "engine/scan/region.h"

class QScrollArea;

namespace zor {

class TSelection;

// The picture of a scan window: owns the document picture, paints it 1:1
// and carries the selection. Placed at (0, 0) of a scroll area and sized to
// the picture, so widget coordinates are picture coordinates.
//
// High-DPI: one picture pixel is one logical pixel, drawn without smoothing
// (nearest neighbour). At an integer scale factor each picture pixel is an
// exact square of device pixels; the picture is never blurred.
//
// Mouse presses, moves (also without a button held) and releases are
// passed on as signals in picture coordinates; moves and the release keep
// coming outside the widget while a button is held.
class TPelPic : public QWidget {
  Q_OBJECT
 public:
  explicit TPelPic(QWidget* parent = nullptr);
  ~TPelPic() override;

  // The document picture. After changing it through EditBitmap call
  // BitmapChanged so the screen follows.
  const Picture& Bitmap() const { return bitmap_; }
  Picture& EditBitmap() { return bitmap_; }
  void BitmapChanged();
  // The same after the picture was replaced whole (maybe in another size):
  // also scrolls to (0, 0) and takes the new size.
  void BitmapReplaced();
  // The same for a change inside area only (the eraser): just that part of
  // the screen is redrawn.
  void BitmapChangedIn(const QRect& area);

  QString FileName() const { return fileName_; }
  // Loads the named file (any format LoadPicture reads) with the hourglass
  // shown, scrolls to (0, 0) and takes the picture's size. An empty name
  // keeps the picture and only repaints. A load error (ZorError) leaves the
  // picture, the name, the size and the scroll position as they were.
  void SetFileName(const QString& name);
  // Writes a Windows bitmap in the picture's own depth (ZorError when it
  // cannot be written, the name then unchanged).
  void SaveToFile(const QString& name);
  // A copy of the picture replaces the current one; the name is kept.
  void SetBitmap(const Picture& picture);

  QScrollArea* ScrollBox() const { return scrollBox_; }
  void SetScrollBox(QScrollArea* box) { scrollBox_ = box; }
  void ScrollTo(int x, int y);

  // Replaces (and frees) the selection object; the widget becomes its owner.
  void SetSelection(std::unique_ptr<TSelection> selection);
  TSelection* Selection() const { return selection_; }
  const TRegion* SelectionRegion() const;

  // Rubber bands: shapes drawn over the picture with an inverting pen in
  // the highlight colour. Drawing a shape that is already shown takes it
  // away again, so drawing twice restores the screen, as with an inverting
  // pen on the screen itself. Lines leave out their end pixel; rectangles
  // are the outline of [min, max) between the two corners.
  void DrawBandLine(QPoint from, QPoint to);
  void DrawBandRect(QPoint a, QPoint b);
  void ClearBands();
  int BandCount() const { return int(bands_.size()); }

  // The picture as drawn (for tests and the cache): one QImage per change.
  const QImage& Image() const { return image_; }

 signals:
  void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void mouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  struct Band {
    bool rect = false;
    QPoint a, b;
    friend bool operator==(const Band&, const Band&) = default;
  };
  void ToggleBand(const Band& band);
  void FitToBitmap();

  Picture bitmap_;
  QImage image_;
  QString fileName_;
  QScrollArea* scrollBox_ = nullptr;
  TSelection* selection_ = nullptr;  // owned as a child object
  std::vector<Band> bands_;
};

}  // namespace zor
