#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace zor {

// The options dialog: how many fonts the report lists per character and in
// its conclusion; OK changes the numbers for this run only. Below them, the
// identification's own settings (TIdentifySettings): whether near ties are
// ordered by the glyphs' proportions, and what the characters of a grey
// page are measured on; OK writes these to the settings and gives them to
// the session.
class TOptionDlg : public QDialog {
  Q_OBJECT
 public:
  // Selects the program's current numbers.
  explicit TOptionDlg(QWidget* parent = nullptr);

  QComboBox* HitsBox() const { return combo1_; }
  QComboBox* ConclusionBox() const { return combo2_; }
  QCheckBox* RefineBox() const { return refine_; }
  // Item 0: the grey levels; item 1: black and white.
  QComboBox* FeaturesBox() const { return features_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  void OKBtnClick();

  QComboBox* combo1_ = nullptr;
  QComboBox* combo2_ = nullptr;
  QCheckBox* refine_ = nullptr;
  QComboBox* features_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace zor
