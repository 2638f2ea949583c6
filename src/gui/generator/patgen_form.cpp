/*
 * Shows a running generation its surface and status line, and carries the user's abort back to it.
 * The generation is called straight from a button handler, so events are handled only when
 * CharacterDone lets them through. Abort, Escape and closing just set abort_, which the generation
 * polls through AbortRequested; the window stays until its caller destroys it.
 */
#include "gui/generator/patgen_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "gui/app/window_text.h"
#include "platform/qt/image_io.h"

namespace zor {

TPatgenForm::TPatgenForm(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
  setWindowModality(Qt::ApplicationModal);
  setWindowTitle(Text(text::kGeneratingPatterns));

  // The lowered panel filling the client area; it scrolls when the screen
  // is smaller than the surface.
  panel_ = new QScrollArea(this);
  panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel_->setLineWidth(2);
  panel_->setBackgroundRole(QPalette::Window);
  image1_ = new QLabel;
  image1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  panel_->setWidget(image1_);

  auto* bottom = new QFrame(this);
  bottom->setFixedHeight(kButtonPanelHeight);
  abortBtn_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), Text(text::kAbort), bottom);
  abortBtn_->setGeometry(8, 8, 97, 25);
  connect(abortBtn_, &QPushButton::clicked, this, [this] { abort_ = true; });
  statusLabel_ = new QLabel(QString(), bottom);
  statusLabel_->move(120, 12);
  statusLabel_->setMinimumWidth(600);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(panel_, 1);
  layout->addWidget(bottom);

  // Gives the label its full size before the first drawing arrives.
  ShowSurface(MonoBitmap(kGeneratorSurfaceSize, kGeneratorSurfaceSize));
}

void TPatgenForm::ShowLarge() {
  // The whole surface and the button panel, where the screen is big enough.
  QSize want(kGeneratorSurfaceSize + 8, kGeneratorSurfaceSize + kButtonPanelHeight + 8);
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect avail = s->availableGeometry();
    // With a surface of 608 the wish is 616 x 657; a free area of 1280 x 600 cuts it to 616 x 600,
    // and the panel scrolls.
    want = want.boundedTo(avail.size());
    // Resized before the move, because rect() below must already have the new size.
    resize(want);
    move(avail.center() - rect().center());
  } else {
    resize(want);
  }
  showMaximized();
  QCoreApplication::processEvents();
}

void TPatgenForm::ShowStatus(const std::string& text) {
  statusLabel_->setText(QString::fromStdString(text));
  statusLabel_->adjustSize();
  // Painted at once, since an update() would wait for the event loop.
  statusLabel_->repaint();
}

void TPatgenForm::ShowSurface(const MonoBitmap& surface) {
  surface_ = PictureToQImage(Picture(surface));
  image1_->setPixmap(QPixmap::fromImage(surface_));
  image1_->adjustSize();
  image1_->repaint();
}

void TPatgenForm::CharacterDone(char) {
  ++done_;
  // Queued clicks and keys are handled here, so an abort takes effect between characters.
  QCoreApplication::processEvents();
}

// Does not call the base class, which would hide the window while the generation still reports to
// it.
void TPatgenForm::reject() { abort_ = true; }

// Closing the window while it works asks for the abort; the caller frees it.
void TPatgenForm::closeEvent(QCloseEvent* e) {
  abort_ = true;
  e->ignore();
}

}  // namespace zor
