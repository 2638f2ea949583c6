#pragma once
#include <QDialog>

class QFrame;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace zor {

// The eraser width dialog: a scroll bar of 1 to 40, a digits-only field and
// a black square of the width's size. The caller reads EraserWidth after
// the OK result and stores it.
class TRubFrm : public QDialog {
  Q_OBJECT
 public:
  explicit TRubFrm(QWidget* owner = nullptr);

  // Shows value, 1 for value <= 0 and at most 40, on the scroll bar, in
  // the field and as the square centred in the panel.
  void SetEraserWidth(int value);
  int EraserWidth() const;

  QScrollBar* ScrollBar1() const { return scrollBar_; }
  QLineEdit* Edit1() const { return edit_; }
  QPushButton* Button1() const { return ok_; }
  QPushButton* Button2() const { return abort_; }
  QFrame* Panel1() const { return panel_; }
  QWidget* Shape1() const { return shape_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ScrollBar1Change();
  void Edit1Change();

  QScrollBar* scrollBar_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* abort_ = nullptr;
  QFrame* panel_ = nullptr;
  QWidget* shape_ = nullptr;
  bool updating_ = false;  // our own updates do not reach the change handlers
};

}  // namespace zor
