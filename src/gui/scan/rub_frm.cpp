/*
 * Lets the user pick an eraser width by scroll bar or by typing, with a black square as a preview.
 * Both inputs lead to SetEraserWidth, which clamps the number and writes it to all three controls,
 * while updating_ stops the resulting change signals from starting another round. The scroll bar
 * holds the value that counts, and EraserWidth reads it from there.
 */
#include "gui/scan/rub_frm.h"

#include <string>

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "engine/scan/eraser.h"
#include "gui/app/error_box.h"
#include "gui/app/window_text.h"

namespace zor {

namespace {

// Keys that move between the controls, close the dialog or delete are not
// typed characters.
bool NotTyping(int key) {
  // Some of these keys carry text, such as the carriage return of Return, and the character test
  // in eventFilter could swallow them.
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
         key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete;
}

}  // namespace

// The window flags ask for a title bar without a close button.
TRubFrm::TRubFrm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setFixedSize(230, 106);
  setWindowTitle(Text(text::kRubberTitle));

  scrollBar_ = new QScrollBar(Qt::Horizontal, this);
  scrollBar_->setGeometry(12, 80, 105, 17);
  scrollBar_->setRange(kEraserWidthMin, kEraserWidthMax);
  // Holds only until SetEraserWidth(1) below.
  scrollBar_->setValue(5);
  scrollBar_->setFocusPolicy(Qt::StrongFocus);

  edit_ = new QLineEdit(this);
  edit_->setGeometry(144, 8, 53, 24);
  edit_->installEventFilter(this);

  ok_ = new QPushButton(Text(text::kOk), this);
  ok_->setGeometry(144, 36, 77, 29);
  ok_->setDefault(true);
  abort_ = new QPushButton(Text(text::kAbort), this);
  abort_->setGeometry(144, 68, 77, 29);

  panel_ = new QFrame(this);
  panel_->setGeometry(12, 8, 105, 65);
  panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel_->setLineWidth(2);
  shape_ = new QWidget(panel_);
  shape_->setAutoFillBackground(true);
  QPalette black = shape_->palette();
  black.setColor(QPalette::Window, Qt::black);
  shape_->setPalette(black);

  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(abort_, &QPushButton::clicked, this, &QDialog::reject);
  connect(scrollBar_, &QScrollBar::valueChanged, this, [this] { ScrollBar1Change(); });
  connect(edit_, &QLineEdit::textChanged, this, [this] { Edit1Change(); });

  SetEraserWidth(1);
  updating_ = false;
  setTabOrder(scrollBar_, edit_);
  scrollBar_->setFocus();
  // Subtracts half the dialog's size, (114, 52) for 230 by 106: an available centre of (959, 539)
  // puts the corner at (845, 487).
  if (const QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
}

void TRubFrm::SetEraserWidth(int value) {
  value = ClampEraserWidth(value);
  // setValue and setText send their change signals at once, inside these calls, so the flag has to
  // be set before both and cleared after them.
  updating_ = true;
  scrollBar_->setValue(value);
  edit_->setText(QString::number(value));
  // Centres the square in the 105 by 65 panel: a width of 5 lands at (50, 30). Odd remainders are
  // rounded down.
  shape_->setGeometry((panel_->width() - value) / 2, (panel_->height() - value) / 2, value, value);
  updating_ = false;
}

int TRubFrm::EraserWidth() const { return scrollBar_->value(); }

void TRubFrm::ScrollBar1Change() {
  if (updating_) return;
  SetEraserWidth(scrollBar_->value());
}

void TRubFrm::Edit1Change() {
  if (updating_) return;
  // A number beyond the conversion's range shows the error; the dialog stays.
  Guarded(this, [this] {
    // Text that yields no number changes nothing: the entry stays as typed, and the last width
    // remains in force.
    if (const auto value = EraserWidthFromText(edit_->text().toStdString())) SetEraserWidth(*value);
  });
}

// Screens key presses before the edit field sees them. Text that arrives otherwise, such as a
// paste from the context menu, meets only Edit1Change.
bool TRubFrm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == edit_ && e->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(e);
    const QString text = key->text();
    // Keys without text, such as the arrows, pass through.
    if (!text.isEmpty() && !NotTyping(key->key())) {
      for (const QChar c : text)
        if (!EraserWidthKeyAccepted(char32_t(c.unicode()))) return true;  // discarded
    }
  }
  return QDialog::eventFilter(watched, e);
}

}  // namespace zor
