// The Edit and Window menus' commands.
#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

#include "engine/core/picture.h"
#include "gui/app/error_box.h"
#include "gui/app/main_form.h"
#include "gui/app/peer_windows.h"
#include "gui/app/zor_app.h"
#include "gui/database/database_form.h"
#include "gui/database/foundry_dialog.h"
#include "gui/results/report_form.h"
#include "platform/qt/image_io.h"

namespace zor {

namespace {
// A child of the workspace is wrapped in a QMdiSubWindow. Deleting the wrapper takes the child
// with it, whereas deleting the child alone would leave an empty frame behind. A widget without
// such a parent is deleted directly, and null is ignored.
void Free(QWidget* w) {
  if (!w) return;
  auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
  delete (sub ? static_cast<QWidget*>(sub) : w);
}
}  // namespace

void TMainForm::EditUndoItemClick() {
  // Undo goes to the active child and does nothing if that is not a scan window; the editing
  // commands below take App().currentScan instead.
  if (auto* scan = qobject_cast<TScanForm*>(ActiveChild())) Guarded(this, [&] { scan->UndoRedo(); });
}

void TMainForm::EditCopyItemClick() {
  // Without a marked character the clipboard keeps what it holds.
  if (!App().marked.HasMarkedCharacter()) return;
  QGuiApplication::clipboard()->setImage(PictureToQImage(Picture(App().marked.MarkedCharacter)));
}

void TMainForm::EditPasteItemClick() {
  if (TScanForm* scan = App().currentScan) Guarded(this, [&] { scan->PasteFromClipboard(); });
}

void TMainForm::EditBlackWhiteItemClick() {
  if (TScanForm* scan = App().currentScan) Guarded(this, [&] { scan->MakeBlackAndWhite(); });
}

void TMainForm::EditStraightenItemClick() {
  if (TScanForm* scan = App().currentScan) Guarded(this, [&] { scan->Straighten(); });
}

void TMainForm::EditFindCharactersItemClick() {
  if (TScanForm* scan = App().currentScan) Guarded(this, [&] { scan->FindCharacters(); });
}

void TMainForm::WindowResultItemClick() {
  // Calls the palette's own button handler, so the menu and the button take the same path.
  if (TFrmTools* palette = App().palette) Guarded(this, [&] { palette->ResultButtonClick(); });
}

void TMainForm::WindowDatabaseItemClick() {
  // The old window goes first, so a second one never stands beside it. It is closed even when the
  // catalogue is missing and no new window follows.
  Free(App().databaseWindow);
  if (!FileExists(App().database.CatalogueFileName())) return;
  Guarded(this, [&] { AddChild(new TDataBase()); });
}

void TMainForm::WindowReportItemClick() {
  Free(App().reportWindow);
  // A report needs a session with at least one entry in its finder; otherwise the command ends
  // with the old report closed.
  if (!App().session || App().session->Finder().Count() <= 0) return;
  Guarded(this, [&] { AddChild(new TReportForm()); });
}

void TMainForm::WindowFoundriesItemClick() {
  Guarded(this, [&] { RunFoundryCommand(this); });
}

void TMainForm::WindowCharacterItemClick() {
  Free(App().charWindow);
  Guarded(this, [&] { AddChild(new TCharFrm()); });
}

void TMainForm::WindowCascadeItemClick() { mdi_->cascadeSubWindows(); }
void TMainForm::WindowTileItemClick() { mdi_->tileSubWindows(); }

// Minimised children in a row along the bottom of the workspace.
void TMainForm::WindowArrangeItemClick() {
  int x = 0;
  const int bottom = mdi_->viewport()->height();
  // Creation order keeps each window's place the same, whichever child was activated last.
  for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder)) {
    if (!sub->isMinimized()) continue;
    const QSize s = sub->size();
    if (x > 0 && x + s.width() > mdi_->viewport()->width()) x = 0;
    // With a viewport 300 high and a minimised window 30 high, y is 270. The lower limit of 0
    // keeps the title in view when the viewport is lower than the window.
    sub->move(x, std::max(0, bottom - s.height()));
    x += s.width();
  }
}

void TMainForm::WindowCloseAllItemClick() { CloseAllChildren(); }

}  // namespace zor
