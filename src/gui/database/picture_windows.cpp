/*
 * Opens, fills, sizes and prints the windows that show one picture each inside the main window's
 * MDI area. The font and foundry commands work out a path and a caption and pass both to
 * ShowPictureWindow, which reuses a window with that caption or makes one and loads the file.
 * Loading ends in FitToPicture, which needs the image already set and the form already inside its
 * sub-window. Printing works from the image the window keeps, not from the file.
 */
#include "gui/database/picture_windows.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>

#include "engine/core/errors.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/database/foundries.h"
#include "gui/app/main_form.h"
#include "gui/app/zor_app.h"
#include "platform/qt/image_io.h"

namespace zor {

TPictureForm::TPictureForm(QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(false);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_ = new QLabel;
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_->resize(0, 0);
  // The scroll area takes ownership of the label, which was made without a parent.
  setWidget(label_);
  resize(kDefaultWidth, kDefaultHeight);
}

void TPictureForm::SetPicture(const Picture& picture) {
  // A picture without width or height becomes a null image, which also shrinks the label to 0 x 0.
  image_ = picture.width() > 0 && picture.height() > 0 ? PictureToQImage(picture) : QImage();
  label_->setPixmap(QPixmap::fromImage(image_));
  label_->resize(image_.size());
}

// ---------------------------------------------------------------- finding and opening

QMdiSubWindow* FindPictureWindow(const QString& caption) {
  if (!App().mainForm) return nullptr;
  // The caption alone identifies a window; its path is not compared.
  for (QMdiSubWindow* sub : App().mainForm->mdiArea()->subWindowList())
    if (sub->windowTitle() == caption) return sub;
  return nullptr;
}

void ShowPictureWindow(const QString& path, const QString& caption) {
  if (path.isEmpty() || !App().mainForm) return;
  QMdiSubWindow* sub = FindPictureWindow(caption);
  // A window that is already open is only brought to the front: its picture is not read again and
  // path goes unused.
  if (!sub) {
    auto* form = new TPictureForm;
    form->setWindowTitle(caption);
    sub = App().mainForm->AddChild(form);
    sub->setWindowTitle(caption);
    // Over a maximised sibling the area shows the new child maximised too;
    // a resize would leave it small at the top left, maximised in name only.
    if (!sub->isMaximized()) sub->resize(TPictureForm::kDefaultWidth, TPictureForm::kDefaultHeight);
    // Loaded after AddChild, as FitToPicture looks for the sub-window around the form.
    LoadPicture(form, path.toStdString());
  }
  sub->show();
  sub->raise();
  App().mainForm->mdiArea()->setActiveSubWindow(sub);
}

void ShowFontPicture(const TFontEntry& entry) {
  const std::string path = App().database.PictureFileName(entry);
  if (path.empty() || !FileExists(path)) return;
  ShowPictureWindow(QString::fromStdString(path), QString::fromStdString(EntryDisplayText(entry)));
}

void ShowFoundryPicture(const std::string& code) {
  const std::string path = App().database.TextPictureFileName(code);
  if (path.empty()) return;
  ShowPictureWindow(QString::fromStdString(path), QString::fromStdString(FoundryName(code)));
}

// ---------------------------------------------------------------- loading

void LoadPicture(TPictureForm* window, const std::string& path) {
  if (!window) return;
  // Emptied first, so a read that throws leaves a blank window and not the former picture.
  window->SetPicture(Picture{});
  window->SetPicture(zor::LoadPicture(path));
  FitToPicture(window);
}

void FitToPicture(TPictureForm* window) {
  if (!window) return;
  // Inside the MDI area the sub-window with its frame is resized; a form standing alone is resized
  // itself.
  auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  QWidget* frame = sub ? static_cast<QWidget*>(sub) : window;
  // Resizing would undo the minimised or maximised state, so such windows keep their size.
  if (frame->isMinimized() || frame->isMaximized()) return;
  const QSize picture = window->Image().size();
  // Measured without scroll bars: once the client fits the picture they go.
  // Twice, as the first change can add or remove them before the layout settles.
  for (int pass = 0; pass < 2; ++pass) {
    const QSize client = window->maximumViewportSize();
    // The frame grows or shrinks by what the client lacks: frame 300 x 200, client 290 x 170 and
    // picture 400 x 250 give a frame of 410 x 280.
    frame->resize(frame->size() + (picture - client));
  }
  if (!sub || !App().mainForm) return;
  const QSize area = App().mainForm->mdiArea()->viewport()->size();
  QSize size = frame->size();
  // The window is cut at the area's edge, not moved: at x 100 in an area 480 wide, a width of 410
  // becomes 380. Scroll bars then reach the rest.
  if (frame->x() + size.width() > area.width()) size.setWidth(area.width() - frame->x());
  if (frame->y() + size.height() > area.height()) size.setHeight(area.height() - frame->y());
  frame->resize(size);
}

// ---------------------------------------------------------------- printing

QRect PrintTargetRect(const QSize& page, const QSize& picture) {
  if (picture.width() <= 0 || picture.height() <= 0) return {};
  // The smaller ratio keeps the proportions and fits both sides. A page of 2000 x 3000 and a
  // picture of 400 x 300 give min(5, 10) = 5, so 2000 x 1500 at left 0, top 750.
  const double scale = std::min(static_cast<double>(page.width()) / picture.width(),
                                static_cast<double>(page.height()) / picture.height());
  const int w = static_cast<int>(picture.width() * scale);
  const int h = static_cast<int>(picture.height() * scale);
  const int left = (page.width() - w) / 2, top = (page.height() - h) / 2;
  const QRect target(QPoint(left, top), QSize(w, h));
  // A very narrow picture can round down to nothing: 1 x 5000 on 1000 x 1000 has scale 0.2 and
  // width 0, which gives the empty rectangle.
  return target.width() > 0 && target.height() > 0 ? target : QRect();
}

QRect PrintPicture(TPictureForm* window, QPrinter& printer) {
  if (!window) return {};
  const QImage& image = window->Image();
  const QRect target = PrintTargetRect(QSize(printer.width(), printer.height()), image.size());
  // Tested before the painter begins, so a window without a picture starts no print job.
  if (target.isEmpty()) return {};
  QPainter painter;
  if (!painter.begin(&printer))
    throw ZorError("The picture cannot be printed: the printer did not start the job.");
  painter.drawImage(target, image);
  // Ends the job here, before the rectangle is returned to the caller.
  painter.end();
  return target;
}

}  // namespace zor
