/*
 * Shows one bitmap at its own size in a modal dialog that a key press or click closes. ShowBitmap
 * sets the image and the dialog's size, and showEvent centres the dialog by that size, so
 * ShowBitmap has to come before the dialog is shown.
 */
#include "gui/database/font_picture_form.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/qt/image_io.h"

namespace zor {

TFontPictureForm::TFontPictureForm(QWidget* parent) : QDialog(parent) {
  setModal(true);
  image1_ = new QLabel(this);
  image1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The label fills the dialog without margins, so clicks land on it first and are caught in
  // eventFilter.
  image1_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(image1_);
  setFixedSize(kDefaultWidth, kDefaultHeight);
}

void TFontPictureForm::ShowBitmap(const MonoBitmap& bitmap) {
  image_ = bitmap.empty() ? QImage() : PictureToQImage(Picture(bitmap));
  image1_->setPixmap(QPixmap::fromImage(image_));
  setFixedSize(bitmap.width(), bitmap.height());
}

void TFontPictureForm::keyPressEvent(QKeyEvent*) { close(); }

void TFontPictureForm::mousePressEvent(QMouseEvent*) { close(); }

bool TFontPictureForm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == image1_ && e->type() == QEvent::MouseButtonPress) {
    close();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

void TFontPictureForm::showEvent(QShowEvent* e) {
  // Centred at each showing, as the size may have changed with the bitmap since the last one.
  QDialog::showEvent(e);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

}  // namespace zor
