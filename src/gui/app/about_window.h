#pragma once
#include <QDialog>

class QLabel;

namespace zor {

// The about window: the program's picture, name, version, licence and
// copyright. Any key or click closes it.
class TFLogo : public QDialog {
  Q_OBJECT
 public:
  explicit TFLogo(QWidget* parent = nullptr);

  QLabel* Picture() const { return image_; }
  QLabel* NameLabel() const { return label1_; }
  QLabel* LicenceLabel() const { return label2_; }
  QLabel* CopyrightLabel() const { return label3_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  QLabel* image_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QLabel* label3_ = nullptr;
};

}  // namespace zor
