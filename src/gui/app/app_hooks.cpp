/*
 * Connects the engine's callbacks to the application's windows and the system clipboard. AppHooks,
 * AppSessionObserver and AppLongOperationWindows hand out pointers to objects that live in
 * function statics, and the engine calls back through those. The bridges keep no window pointers:
 * each call looks its window up in App() and does nothing when it is absent. Starting a run or a
 * long operation disables the palette and the main window, so the matching end call must follow to
 * give input back.
 */
#include "gui/app/app_hooks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "gui/app/busy_cursor.h"
#include "gui/app/main_form.h"
#include "gui/app/peer_windows.h"
#include "gui/app/progress_window.h"
#include "gui/app/tip_window.h"
#include "gui/app/zor_app.h"
#include "platform/qt/image_io.h"

namespace zor {

void TProgressBridge::Reset() { if (auto* g = App().progress) g->Reset(); }
void TProgressBridge::SetMessage(const std::string& t) { if (auto* g = App().progress) g->SetMessage(t); }
void TProgressBridge::SetMinimum(std::int32_t v) { if (auto* g = App().progress) g->SetMinimum(v); }
void TProgressBridge::SetMaximum(std::int32_t v) { if (auto* g = App().progress) g->SetMaximum(v); }
void TProgressBridge::SetPosition(std::int32_t v) { if (auto* g = App().progress) g->SetPosition(v); }
void TProgressBridge::Step() { if (auto* g = App().progress) g->Step(); }
void TProgressBridge::SetBarColour(Rgb c) { if (auto* g = App().progress) g->SetBarColour(c); }
void TProgressBridge::SetBackgroundColour(Rgb c) { if (auto* g = App().progress) g->SetBackgroundColour(c); }
void TProgressBridge::Show() { if (auto* g = App().progress) g->Show(); }
void TProgressBridge::Hide() { if (auto* g = App().progress) g->Hide(); }
// Without a progress window this is false, so an operation that polls it is not stopped.
bool TProgressBridge::Aborted() const { return App().progress && App().progress->Aborted(); }

namespace {

// The whole palette and the main window take no input while an operation
// runs. The progress window is owned by the main window, and Qt disables
// owned windows with their owner: its Abort button must stay usable.
void SetMainWindowEnabled(bool enabled) {
  if (App().mainForm) App().mainForm->setEnabled(enabled);
  // Must come after the main window's call: disabling the owner would otherwise switch the Abort
  // button off again.
  if (App().progress) App().progress->setEnabled(true);
}

void SetPaletteEnabled(bool enabled) {
  if (App().palette) App().palette->SetEnabled(enabled);
}

}  // namespace

void TRecognitionWindows::ResultAvailable(bool available) {
  // The palette takes precedence: when it exists, the return leaves the main window's item
  // untouched.
  if (App().palette) {
    App().palette->SetResultEnabled(available);
    return;
  }
  if (App().mainForm) App().mainForm->SetResultItemEnabled(available);
}
void TRecognitionWindows::SlotsChanged() {
  if (App().palette) App().palette->RepaintCharCells();
}
void TRecognitionWindows::ConclusionEntrySelected(int k) {
  if (App().palette) App().palette->SelectConclusionEntry(k);
}
void TRecognitionWindows::RunStarted() {
  SetPaletteEnabled(false);
  SetMainWindowEnabled(false);
}
// Gives back the main window alone; the palette stays disabled until RunFinished.
void TRecognitionWindows::SearchesDone() { SetMainWindowEnabled(true); }
void TRecognitionWindows::RunFinished() {
  SetPaletteEnabled(true);
  SetMainWindowEnabled(true);
}
void TRecognitionWindows::Tip(TTip tip) {
  if (App().tips) App().tips->ShowTip(tip);
}
void TRecognitionWindows::SelectionConsumed() {
  if (App().currentScan) App().currentScan->ClearSelection();
}
void TRecognitionWindows::PageOpened() {
  if (App().mainForm) App().mainForm->FileNewItemClick();
}
void TRecognitionWindows::ClipboardCharacterStored(const MonoBitmap& bitmap) {
  if (App().currentScan) App().currentScan->ShowCharacterBitmap(bitmap);
}

void TLongOperationWindows::LongOperationStarted() {
  SetPaletteEnabled(false);
  SetMainWindowEnabled(false);
}
// Enabling is a plain switch, not a count: if two operations overlapped, the first end would
// already enable both windows.
void TLongOperationWindows::LongOperationEnded() {
  SetPaletteEnabled(true);
  SetMainWindowEnabled(true);
}

bool TClipboardBridge::HasBitmap() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasImage();
}
std::optional<Picture> TClipboardBridge::Bitmap() const {
  if (!HasBitmap()) return std::nullopt;
  const QImage image = QGuiApplication::clipboard()->image();
  // Clipboard data can announce an image and still yield a null one, for instance when it cannot
  // be decoded; that also counts as no bitmap.
  if (image.isNull()) return std::nullopt;
  return QImageToPicture(image);
}
void TClipboardBridge::Clear() { QGuiApplication::clipboard()->clear(); }

TPatternFinderHooks AppHooks() {
  // Statics, because the returned struct carries their addresses: copies of it stay usable after
  // this call, and repeated calls share the same three objects.
  static TProgressBridge progress;
  static TClipboardBridge clipboard;
  static TBusyIndicator busy;
  TPatternFinderHooks h;
  h.progress = &progress;
  h.clipboard = &clipboard;
  h.busy = &busy;
  return h;
}

ISessionObserver* AppSessionObserver() {
  // Created on the first call and kept until the program exits; the caller must not delete it.
  static TRecognitionWindows windows;
  return &windows;
}

ILongOperationObserver* AppLongOperationWindows() {
  static TLongOperationWindows windows;
  return &windows;
}

}  // namespace zor
