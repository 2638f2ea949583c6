/*
 * Brackets a long operation: the wait cursor goes onto Qt's override stack and comes off again, so
 * each Begin needs its End.
 */
#include "gui/app/busy_cursor.h"

#include <QApplication>
#include <QCursor>

#include "gui/app/main_form.h"
#include "gui/app/zor_app.h"
#include "gui/app/peer_windows.h"

namespace zor {

TBusyCursor::TBusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
TBusyCursor::~TBusyCursor() { QApplication::restoreOverrideCursor(); }

void TBusyIndicator::Begin() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
void TBusyIndicator::End() { QApplication::restoreOverrideCursor(); }

TWindowsDisabled::TWindowsDisabled() {
  if (App().palette) App().palette->SetEnabled(false);
  if (App().mainForm) App().mainForm->setEnabled(false);
}

// App() is read afresh here, so a main window destroyed in the meantime, which clears its pointer,
// is skipped.
TWindowsDisabled::~TWindowsDisabled() {
  if (App().mainForm) App().mainForm->setEnabled(true);
  if (App().palette) App().palette->SetEnabled(true);
}

}  // namespace zor
