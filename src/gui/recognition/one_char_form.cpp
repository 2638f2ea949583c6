/*
 * Builds a frameless, fixed-size confirmation dialog: two message labels above a strip with two
 * buttons. The buttons are wired straight to accept and reject, so a caller learns the choice from
 * the result of exec(). Each showing centres the dialog on the primary screen and puts the focus
 * back on the abort button.
 */
#include "gui/recognition/one_char_form.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "gui/app/window_text.h"
#include "gui/recognition/palette_resources.h"

namespace zor {

namespace {
constexpr int kClientWidth = 314;
constexpr int kClientHeight = 177;
constexpr int kButtonPanelHeight = 41;

QFrame* LoweredPanel(QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(2);
  return panel;
}
}  // namespace

TOneCharForm::TOneCharForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  // Must come before the yes icon below is loaded from the palette's resources.
  InitPaletteResources();
  setFixedSize(kClientWidth, kClientHeight);

  auto* upper = LoweredPanel(this);
  auto* label1 = new QLabel(Text(text::kOnlyOneCharacter), upper);
  label1->setGeometry(8, 8, 297, 77);
  label1->setWordWrap(true);
  label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* label2 = new QLabel(Text(text::kSearchWithOneCharacter), upper);
  label2->setGeometry(8, 84, 297, 45);
  label2->setWordWrap(true);
  label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* lower = LoweredPanel(this);
  lower->setFixedHeight(kButtonPanelHeight);
  btnYes_ = new QPushButton(QIcon(QStringLiteral(":/palette/yes.png")), Text(text::kYes), lower);
  btnYes_->setGeometry(167, 6, 89, 29);
  btnCancel_ = new QPushButton(Text(text::kAbort), lower);
  btnCancel_->setGeometry(59, 6, 89, 29);
  btnCancel_->setDefault(true);
  connect(btnYes_, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The upper panel takes the height the fixed strip leaves: 177 - 41 = 136 pixels, and the second
  // label ends at 84 + 45 = 129.
  layout->addWidget(upper, 1);
  layout->addWidget(lower);
}

void TOneCharForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // One dialog object can be shown more than once, so the focus is set at each showing and not
  // just in the constructor.
  btnCancel_->setFocus();
}

}  // namespace zor
