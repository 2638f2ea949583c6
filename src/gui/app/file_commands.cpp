// The File menu's commands.
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "engine/app/text_numbers.h"
#include "engine/core/errors.h"
#include "gui/app/about_window.h"
#include "gui/app/error_box.h"
#include "gui/app/main_form.h"
#include "gui/app/option_dialog.h"
#include "gui/app/peer_windows.h"
#include "gui/app/settings.h"
#include "gui/app/window_text.h"
#include "gui/app/zor_app.h"
#include "gui/results/report_form.h"

namespace zor {

namespace {
constexpr int kMaxPresetLength = 79;
constexpr const char* kScanPathKey = "ScanPath";

// The sub-window holding w, or w itself; deleting it frees the window now.
QWidget* Holder(QWidget* w) {
  // The sub-window is the Qt parent of w, so deleting the sub-window takes w with it.
  auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
  return sub ? static_cast<QWidget*>(sub) : w;
}
}  // namespace

QStringList TMainForm::OpenFilters() {
  const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  // Qt's installed image plugins decide which formats are offered. The patterns below list both
  // cases because file name matching can be case-sensitive.
  auto has = [&](const char* f) { return formats.contains(QByteArray(f)); };
  QStringList filters;
  if (has("bmp")) filters << QStringLiteral("Windows Bitmap (*.bmp *.BMP)");
  if (has("png")) filters << QStringLiteral("PNG (*.png *.PNG)");
  if (has("tif") || has("tiff")) filters << QStringLiteral("TIFF (*.tif *.tiff *.TIF *.TIFF)");
  if (has("jpg") || has("jpeg")) filters << QStringLiteral("Jpeg (*.jpg *.jpeg *.JPG *.JPEG)");
  if (has("gif")) filters << QStringLiteral("Gif (*.gif *.GIF)");
  if (has("pbm") || has("pgm") || has("ppm"))
    filters << QStringLiteral("PBM/PGM/PPM (*.pbm *.pgm *.ppm *.pnm *.PBM *.PGM *.PPM *.PNM)");
  // Added whatever the plugins report, so the list is never empty; the pattern in parentheses also
  // matches names without an extension.
  filters << QStringLiteral("*.* (*)");
  return filters;
}

QString TMainForm::SaveAsPreset(const QString& name) {
  qsizetype i = 0;
  // i counts UTF-16 units and n counts characters: 100 surrogate pairs stop at n = 79 with i =
  // 158, which keeps 79 whole pairs. A high surrogate in the last position advances by 1, so i
  // cannot pass the end.
  for (int n = 0; i < name.size() && n < kMaxPresetLength; ++n)
    i += (name.at(i).isHighSurrogate() && i + 1 < name.size()) ? 2 : 1;
  return name.left(i);
}

QString TMainForm::RunOpenDialog(const QString& directory) {
  // The menu caption serves as the title; the & that marks its shortcut letter is taken out.
  QFileDialog dialog(this, Text(text::kOpen).remove(QLatin1Char('&')),
                     directory);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(OpenFilters());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

QString TMainForm::RunSaveDialog(const QString& preset) {
  QFileDialog dialog(this, Text(text::kSaveAs).remove(QLatin1Char('&')));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("Windows Bitmap (*.bmp)"));
  if (!preset.isEmpty()) dialog.selectFile(preset);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

// The scan window is replaced, never duplicated: the old one goes first.
void TMainForm::NewScanWindow(const QString& name) {
  if (TScanForm* old = App().currentScan) delete Holder(old);
  auto* scan = new TScanForm();
  scan->setWindowTitle(name.isEmpty() ? Text(text::kUntitled) : name);
  AddChild(scan);
  // The window is already in place when loading starts. A file that cannot be read ends in the
  // error box and leaves the new window open, and the menus are still updated.
  if (!name.isEmpty()) Guarded(this, [&] { scan->OpenPicture(name); });
  UpdateMenus();
}

void TMainForm::FileNewItemClick() { NewScanWindow(QString()); }

void TMainForm::OpenScanFile(const QString& name) {
  if (name.isEmpty()) return;
  NewScanWindow(name);
}

void TMainForm::FileOpenItemClick() {
  const QString dir = QString::fromStdString(ReadSetting(kScanPathKey, ""));
  const QString name = RunOpenDialog(dir);
  if (name.isEmpty()) return;
  // Keeps the folder with its final slash: "/scans/a.bmp" stores "/scans/". This happens before
  // the file is opened, so the folder is remembered even if loading fails.
  WriteSetting(kScanPathKey, name.left(name.lastIndexOf(QLatin1Char('/')) + 1).toStdString());
  OpenScanFile(name);
}

void TMainForm::FileCloseItemClick() {
  // close() rather than delete, so that the child can refuse; AddChild has set the sub-window to
  // delete itself once closed.
  if (QMdiSubWindow* sub = mdi_->currentSubWindow()) sub->close();
}

void TMainForm::FileSaveItemClick() {
  TScanForm* scan = App().currentScan;
  if (!scan) return;
  const QString name = scan->ScanFileName();
  const QFileInfo info(name);
  // Read-only: the file's owner may not write it (also for a superuser,
  // whom the permission bits do not stop).
  const bool readOnly =
      info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner));
  // A scan without a name, or one whose file is read-only, is saved under a name the user picks. A
  // named file that no longer exists is not read-only and is written again under its old name.
  if (name.isEmpty() || readOnly) {
    FileSaveAsItemClick();
    return;
  }
  Guarded(this, [&] { scan->SavePicture(name); });
}

void TMainForm::FileSaveAsItemClick() {
  TScanForm* scan = App().currentScan;
  if (!scan) return;
  const QString name = RunSaveDialog(SaveAsPreset(scan->ScanFileName()));
  // The dialog runs its own event loop, during which the scan window can be closed or replaced.
  // The old pointer is only compared, and is used further on only if it is still the current one.
  if (name.isEmpty() || App().currentScan != scan) return;
  Guarded(this, [&] {
    scan->SavePicture(name);
    // Comes after the save, so a save that throws leaves the old title.
    scan->setWindowTitle(scan->ScanFileName());
  });
}

void TMainForm::FileRevertItemClick() {
  if (!App().currentScan) return;
  // Reverting replaces the window and loads the file again, which drops the changes. A scan
  // without a file name gets an empty, untitled window instead.
  NewScanWindow(App().currentScan->ScanFileName());
}

void TMainForm::FilePrintItemClick() {
  QWidget* child = ActiveChild();
  if (!child) return;
  QPrintDialog dialog(printer_, this);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  if (dialog.exec() != QDialog::Accepted) return;
  // The active child can change or vanish while the dialog is open; nothing is printed then,
  // rather than a different window.
  if (ActiveChild() != child) return;
  Guarded(this, [&] { PrintChild(child, *printer_); });
}

void TMainForm::PrintChild(QWidget* child, QPrinter& printer) {
  // The casts test the actual window class: reports and pictures have printing of their own, and
  // what remains is printed as a grab of the window.
  if (auto* report = qobject_cast<TReportForm*>(child)) {
    report->PrintReport(printer);
    return;
  }
  if (auto* picture = qobject_cast<TPictureForm*>(child)) {
    PrintPicture(picture, printer);
    return;
  }
  PrintWidget(child, printer);
}

// Any other child: an image of the window, as large as the page allows.
void TMainForm::PrintWidget(QWidget* w, QPrinter& printer) {
  const QPixmap image = w->grab();
  QPainter painter;
  // The exception leaves through PrintChild and is shown by Guarded in FilePrintItemClick; a
  // caller that uses PrintChild directly must catch it itself.
  if (!painter.begin(&printer))
    throw ZorError("Cannot print: the printer or the output file \"" +
                   printer.outputFileName().toStdString() + "\" cannot be opened");
  const QRect page = painter.viewport();
  // Enlarges as well as shrinks: an 800 x 600 grab on a 4000 x 6000 page becomes 4000 x 3000,
  // placed at the top left.
  const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
  painter.drawPixmap(QRect(page.topLeft(), size), image);
  painter.end();
}

void TMainForm::FilePrinterSetupItemClick() {
  // The dialog changes printer_ itself, so the page setup holds for later print commands.
  QPageSetupDialog dialog(printer_, this);
  dialog.exec();
}

void TMainForm::FileOptionsItemClick() {
  if (!App().options) return;
  if (App().options->exec() != QDialog::Accepted) return;
  // Without a report window the cast yields null and nothing is rebuilt; the same goes for a
  // cancelled dialog, which has returned above.
  if (auto* report = qobject_cast<TReportForm*>(App().reportWindow)) report->RebuildText();
}

void TMainForm::FileAboutItemClick() {
  TFLogo logo(this);
  logo.exec();
}

// Goes through closeEvent, which emits Closed only when the close is accepted.
void TMainForm::FileQuitItemClick() { close(); }

}  // namespace zor
