#pragma once
#include <QDialog>

class QListWidget;
class QPushButton;

namespace zor {

// The type foundry dialog: the sorted display names of the foundry picture
// list; OK (or a double click on a name) picks one.
class THerstellDlg : public QDialog {
  Q_OBJECT
 public:
  explicit THerstellDlg(QWidget* parent = nullptr);

  // The text of the selected item, empty when none is selected.
  QString SelectedName() const;

  QListWidget* ListBox() const { return list_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* HelpButton() const { return help_; }

  // Fills the list on the first activation; later activations keep it as
  // the user left it.
  void FormActivate();

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  QListWidget* list_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* help_ = nullptr;
  bool filled_ = false;
};

// The foundry command: the dialog, modal over owner; after OK the picked
// foundry's description picture in a picture window captioned with its
// display name (an open one is brought to the front). Nothing when no name
// is picked or the foundry has no picture. Throws ZorError when the picture
// cannot be read.
void RunFoundryCommand(QWidget* owner);

}  // namespace zor
