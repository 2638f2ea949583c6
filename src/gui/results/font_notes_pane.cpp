/*
 * Shows a list of text lines under a caption, in a pane whose height follows the number of lines.
 * SetLines stores the lines, fills the text box, fixes its height and then shows or hides the
 * pane. TextBoxHeight serves both SetLines and sizeHint, so the box and the height the pane asks
 * for agree.
 */
#include "gui/results/font_notes_pane.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include "engine/app/text_numbers.h"
#include "gui/app/window_text.h"

namespace zor {

TFontNotesPane::TFontNotesPane(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FontNotes"));
  setFrameShape(QFrame::StyledPanel);
  caption_ = new QLabel(Text(text::kFontNotesCaption), this);
  text_ = new QPlainTextEdit(this);
  text_->setObjectName(QStringLiteral("FontNotesText"));
  text_->setReadOnly(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text_->setFrameShape(QFrame::NoFrame);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The pane keeps its height; the window's own text takes what is left.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(1);
  layout->addWidget(caption_);
  layout->addWidget(text_);
  hide();
}

void TFontNotesPane::SetLines(const std::vector<std::string>& lines) {
  lines_.clear();
  for (const std::string& l : lines) lines_ << QString::fromStdString(l);
  text_->setPlainText(lines_.join(QLatin1Char('\n')));
  text_->setFixedHeight(TextBoxHeight());
  // The size policy is fixed in height, so the enclosing layout must be told that sizeHint has
  // changed.
  updateGeometry();
  setVisible(!lines_.isEmpty());
}

int TFontNotesPane::TextBoxHeight() const {
  // No lines count as one and nine count as four, so the box always has a usable height.
  const int shown = std::clamp(static_cast<int>(lines_.size()), 1, kMaxShownLines);
  const QFontMetrics metrics(text_->font());
  // The document's margin applies above and below the text, hence twice.
  const int margin = static_cast<int>(2 * text_->document()->documentMargin());
  // Room for the horizontal scroll bar, which long source lines bring.
  return shown * metrics.lineSpacing() + margin + text_->horizontalScrollBar()->sizeHint().height();
}

QSize TFontNotesPane::sizeHint() const {
  const QMargins m = layout()->contentsMargins();
  // Adds up what the layout stacks from top to bottom, plus the frame on both edges.
  const int height = m.top() + caption_->sizeHint().height() + layout()->spacing() + TextBoxHeight() +
                     m.bottom() + 2 * frameWidth();
  return {QFrame::sizeHint().width(), height};
}

}  // namespace zor
