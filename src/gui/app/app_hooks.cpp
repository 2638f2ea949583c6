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
bool TProgressBridge::Aborted() const { return App().progress && App().progress->Aborted(); }

void TPaletteBridge::SetResultEnabled(bool enabled) {
  if (App().palette) {
    App().palette->SetResultEnabled(enabled);
    return;
  }
  if (App().mainForm) App().mainForm->SetResultItemEnabled(enabled);
}
void TPaletteBridge::RepaintCharCells() {
  if (App().palette) App().palette->RepaintCharCells();
}
void TPaletteBridge::SelectConclusionEntry(int index) {
  if (App().palette) App().palette->SelectConclusionEntry(index);
}
void TPaletteBridge::SetEnabled(bool enabled) {
  if (App().palette) App().palette->SetEnabled(enabled);
}

void TMainWindowBridge::SetEnabled(bool enabled) {
  if (App().mainForm) App().mainForm->setEnabled(enabled);
  // The progress window is owned by the main window, and Qt disables owned
  // windows with their owner: its Abort button must stay usable while the
  // main window takes no input.
  if (App().progress) App().progress->setEnabled(true);
}

void TTipsBridge::ShowTip(int tip) {
  if (App().tips) App().tips->ShowTip(tip);
}

bool TScanWindowsBridge::HasScanWindow() const { return App().currentScan != nullptr; }
void TScanWindowsBridge::ClearSelection() {
  if (App().currentScan) App().currentScan->ClearSelection();
}
void TScanWindowsBridge::ShowCharacterBitmap(const MonoBitmap& bitmap) {
  if (App().currentScan) App().currentScan->ShowCharacterBitmap(bitmap);
}
void TScanWindowsBridge::NewScanWindow() {
  if (App().mainForm) App().mainForm->FileNewItemClick();
}

bool TClipboardBridge::HasBitmap() const {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasImage();
}
std::optional<Picture> TClipboardBridge::Bitmap() const {
  if (!HasBitmap()) return std::nullopt;
  const QImage image = QGuiApplication::clipboard()->image();
  if (image.isNull()) return std::nullopt;
  return QImageToPicture(image);
}
void TClipboardBridge::Clear() { QGuiApplication::clipboard()->clear(); }

TPatternFinderHooks AppHooks() {
  static TProgressBridge progress;
  static TPaletteBridge palette;
  static TMainWindowBridge mainWindow;
  static TTipsBridge tips;
  static TScanWindowsBridge scans;
  static TClipboardBridge clipboard;
  static TBusyIndicator busy;
  TPatternFinderHooks h;
  h.progress = &progress;
  h.palette = &palette;
  h.mainWindow = &mainWindow;
  h.tips = &tips;
  h.scanWindows = &scans;
  h.clipboard = &clipboard;
  h.busy = &busy;
  return h;
}

}  // namespace zor
