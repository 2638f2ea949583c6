/*
 * Hands the stored caption and the enabled state to the main window together, or does nothing
 * while there is none.
 */
#include "gui/scan/undo_menu.h"

#include <QString>

#include "gui/app/main_form.h"
#include "gui/app/zor_app.h"

namespace zor {

void TUndoMenuItem::SetEnabled(bool enabled) {
  if (App().mainForm) App().mainForm->SetUndoItem(QString::fromStdString(caption_), enabled);
}

}  // namespace zor
