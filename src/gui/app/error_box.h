#pragma once
#include <exception>
#include <utility>

#include <QString>

class QWidget;

namespace zor {

// The program's one error box: a critical message box with the exception's
// message. Platform errors (unreadable file, unwritable path) end here.
void ShowError(QWidget* parent, const std::exception& e);

// The message of the last error shown, for window tests (which run with
// SetModalDialogsForTests(true): the box is then recorded, not shown).
QString LastErrorMessage();
void ClearLastErrorMessage();

// Runs f; any exception it throws is shown in the error box instead of
// leaving the event handler.
template <class F>
void Guarded(QWidget* parent, F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const std::exception& e) {
    ShowError(parent, e);
  }
}

}  // namespace zor
