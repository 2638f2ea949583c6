#pragma once
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace zor {

// Chooses a database directory (the generator's private database), and can
// make a new, empty database "ZORDATA" below the directory shown.
class TZorDataDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TZorDataDlg(QWidget* parent = nullptr);

  // Moves the directory list to the directory and updates the buttons.
  void SetDirectory(const QString& dir);
  // The chosen directory without trailing "/" (the root stays "/").
  QString Directory() const;
  void SetPrompt(const QString& text);
  void SetAllowNew(bool allow);
  bool AllowNew() const { return allowNew_; }

  // Creates <directory>/ZORDATA as a new, empty database and moves into it;
  // a failure (it exists, the medium is read-only) changes nothing.
  void NewBtnClick();

  QListWidget* DirectoryList() const { return dirList_; }
  QLabel* DirectoryLabel() const { return label1_; }
  QLabel* PromptLabel() const { return label2_; }
  QPushButton* OkButton() const { return okBtn_; }
  QPushButton* NewButton() const { return newBtn_; }
  QPushButton* CancelButton() const { return cancelBtn_; }

 private:
  void FillList();
  void UpdateButtons();

  QString dir_;
  bool allowNew_ = false;
  QLabel* label2_ = nullptr;
  QComboBox* drives_ = nullptr;
  QListWidget* dirList_ = nullptr;
  QLabel* label1_ = nullptr;
  QPushButton* okBtn_ = nullptr;
  QPushButton* newBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
};

}  // namespace zor
