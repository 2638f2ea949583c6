#pragma once
#include <QDialog>
#include <QImage>

#include "engine/core/mono_bitmap.h"

class QLabel;

namespace zor {

// A popup showing a bitmap from memory at its own size; the first key press
// or click closes it. Created once and reused.
class TFontPictureForm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kDefaultWidth = 214;
  static constexpr int kDefaultHeight = 160;

  explicit TFontPictureForm(QWidget* parent = nullptr);

  // The client size becomes the bitmap's; show it with exec() afterwards.
  void ShowBitmap(const MonoBitmap& bitmap);
  const QImage& Image() const { return image_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QLabel* image1_ = nullptr;
  QImage image_;
};

}  // namespace zor
