#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

namespace zor {

// Asks for the medium holding the font database: OK looks again, Abort
// gives up (and ends the program at start-up).
class TInsertCDDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TInsertCDDialog(QWidget* parent = nullptr);

  QLabel* Label() const { return label1_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* AbortButton() const { return abort_; }

 private:
  QLabel* label1_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* abort_ = nullptr;
};

}  // namespace zor
