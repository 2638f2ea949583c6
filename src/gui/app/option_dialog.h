#pragma once
#include <QDialog>

class QComboBox;
class QPushButton;

namespace zor {

// The options dialog: how many fonts the report lists per character and in
// its conclusion. OK changes the numbers for this run only.
class TOptionDlg : public QDialog {
  Q_OBJECT
 public:
  // Selects the program's current numbers.
  explicit TOptionDlg(QWidget* parent = nullptr);

  QComboBox* HitsBox() const { return combo1_; }
  QComboBox* ConclusionBox() const { return combo2_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  void OKBtnClick();

  QComboBox* combo1_ = nullptr;
  QComboBox* combo2_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace zor
