/*
 * Shows an exception's message in a modal box and keeps the text for reading afterwards.
 */
#include "gui/app/error_box.h"

#include <QMessageBox>

#include "engine/app/text_numbers.h"
#include "gui/app/tip_window.h"
#include "gui/app/window_text.h"

namespace zor {

namespace {
QString& LastError() {
  static QString text;
  return text;
}
}  // namespace

void ShowError(QWidget* parent, const std::exception& e) {
  const QString message = QString::fromUtf8(e.what());
  // Stored before the test below, so the message is kept even when no box appears.
  LastError() = message;
  if (ModalDialogsOffForTests()) return;
  QMessageBox::critical(parent, Text(text::kProductName), message);
}

QString LastErrorMessage() { return LastError(); }
void ClearLastErrorMessage() { LastError().clear(); }

}  // namespace zor
