#pragma once
#include <QDialog>

class QPushButton;

namespace zor {

// Asks before a search with a single named character. exec() returns
// Accepted for Yes and Rejected for Abort (the default, as Escape is).
class TOneCharForm : public QDialog {
  Q_OBJECT
 public:
  explicit TOneCharForm(QWidget* parent = nullptr);

  QPushButton* YesButton() const { return btnYes_; }
  QPushButton* CancelButton() const { return btnCancel_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QPushButton* btnYes_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
};

}  // namespace zor
