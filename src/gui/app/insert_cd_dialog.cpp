/*
 * Builds a fixed-size prompt with the message in an upper panel and the two buttons in a lower
 * one. The buttons end exec() with Accepted or Rejected, which the main window's constructor turns
 * into the answer to the search for the data directory.
 */
#include "gui/app/insert_cd_dialog.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "engine/app/text_numbers.h"
#include "gui/app/window_text.h"

namespace zor {

TInsertCDDialog::TInsertCDDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setFixedSize(271, 87);
  setWindowTitle(Text(text::kProductName));

  auto* upper = new QFrame(this);
  // The height of 87 splits into 46 for the message and 41 for the buttons; both panels must
  // change together.
  upper->setGeometry(0, 0, 271, 87 - 41);
  upper->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  upper->setLineWidth(2);
  auto* layout = new QVBoxLayout(upper);
  label1_ = new QLabel(Text(text::kInsertCd), upper);
  label1_->setAlignment(Qt::AlignCenter);
  label1_->setWordWrap(true);
  layout->addWidget(label1_);

  auto* lower = new QFrame(this);
  lower->setGeometry(0, 87 - 41, 271, 41);
  ok_ = new QPushButton(Text(text::kOk), lower);
  ok_->setGeometry(40, 6, 89, 29);
  ok_->setDefault(true);
  abort_ = new QPushButton(Text(text::kAbort), lower);
  abort_->setGeometry(143, 6, 89, 29);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(abort_, &QPushButton::clicked, this, &QDialog::reject);

  // Centred on the area that taskbars leave free.
  if (const QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
}

}  // namespace zor
