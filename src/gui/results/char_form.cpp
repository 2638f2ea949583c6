/*
 * Paints the character marked last and repaints whenever the marked buffer reports a change, by
 * wrapping the buffer's onChanged callback for as long as the window lives.
 */
#include "gui/results/char_form.h"

#include <QPainter>

#include "engine/app/text_numbers.h"
#include "gui/app/window_text.h"
#include "gui/app/zor_app.h"
#include "platform/qt/image_io.h"

namespace zor {

TCharFrm::TCharFrm(QWidget* parent) : QWidget(parent) {
  setWindowTitle(Text(text::kCharacterTitle));
  App().charWindow = this;
  // Keep whatever else listens to the buffer and add the repaint to it.
  previousOnChanged_ = App().marked.onChanged;
  App().marked.onChanged = [this] {
    if (previousOnChanged_) previousOnChanged_();
    Refresh();
  };
}

TCharFrm::~TCharFrm() {
  // The installed lambda captures this window, so the earlier callback must be put back before the
  // window is gone.
  App().marked.onChanged = previousOnChanged_;
  if (App().charWindow == this) App().charWindow = nullptr;
}

void TCharFrm::Refresh() { update(); }

QSize TCharFrm::sizeHint() const { return QSize(kDefaultWidth, kDefaultHeight); }

void TCharFrm::paintEvent(QPaintEvent*) {
  const MonoBitmap& bitmap = App().marked.MarkedCharacter;
  // With no marked character just the widget's background shows.
  if (bitmap.empty()) return;
  QPainter p(this);
  p.drawImage(QPoint(0, 0), PictureToQImage(Picture(bitmap)));
}

}  // namespace zor
