/*
 * Holds a picture together with image_, a converted copy that is what gets painted. A change to
 * bitmap_ reaches the screen only when image_ is brought up to date, whole or for one area, and a
 * repaint is requested. Painting goes in layers: picture, selection, then the rubber bands, which
 * invert whatever lies beneath them. Mouse events leave as signals, so the widget itself takes no
 * decision about selecting or drawing.
 */
#include "gui/scan/pel_pic.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QScrollArea>
#include <QScrollBar>

#include "engine/scan/line_points.h"
#include "gui/app/busy_cursor.h"
#include "gui/scan/selection_view.h"
#include "platform/qt/image_io.h"

namespace zor {

namespace {

// Rounds down, not towards zero: with a plain int conversion, -0.5 just outside the left edge
// would become column 0 and count as inside the picture.
QPoint EventPoint(const QMouseEvent* e) {
  const QPointF p = e->position();
  return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

// The pixels of a line from a to b without its end pixel.
QPolygon LinePixels(QPoint a, QPoint b) {
  // When one line starts where another ended, the shared pixel belongs to one of them only.
  // Inverted twice, it would show as a gap.
  QPolygon pts;
  ForEachLinePoint(TPoint{a.x(), a.y()}, TPoint{b.x(), b.y()}, LineEnd::Excluded,
                   [&](TPoint p) { pts << QPoint(p.x, p.y); });
  return pts;
}

}  // namespace

TPelPic::TPelPic(QWidget* parent) : QWidget(parent) {
  resize(105, 105);
  setCursor(Qt::CrossCursor);
  setMouseTracking(true);
  // Qt then does not clear the background first, so paintEvent must cover the entire exposed area
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (auto* box = qobject_cast<QScrollArea*>(parent)) scrollBox_ = box;
}

TPelPic::~TPelPic() {
  // Freed while this widget is whole: the selection repaints its owner.
  delete selection_;
  selection_ = nullptr;
}

// Leaves the widget's size alone, so it suits changes that keep the picture's dimensions;
// BitmapReplaced handles the others.
void TPelPic::BitmapChanged() {
  image_ = PictureToQImage(bitmap_);
  update();
}

void TPelPic::BitmapReplaced() {
  ScrollTo(0, 0);
  FitToBitmap();
  BitmapChanged();
}

// Copies pixels into the existing image_ to spare a full conversion. This needs bitmap_ to have
// the same size and depth as when image_ was made.
void TPelPic::BitmapChangedIn(const QRect& area) {
  const QRect r = area.intersected(image_.rect());
  if (r.isEmpty()) return;
  const bool mono = bitmap_.isMonochrome();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      // A colour pixel gets full opacity and loses whatever stood in its top byte: 0x00123456 is
      // stored as 0xFF123456.
      const Rgb c = bitmap_.pixel(x, y);
      // A monochrome image is indexed: 0 white, 1 black.
      if (mono)
        image_.setPixel(x, y, IsExactlyBlack(c) ? 1u : 0u);
      else
        image_.setPixel(x, y, 0xFF000000u | (c & 0xFFFFFFu));
    }
  update(r);
}

void TPelPic::FitToBitmap() {
  resize(bitmap_.width(), bitmap_.height());
  // Shown in a scroll area, the size hint is what it lays out.
  setMinimumSize(bitmap_.width(), bitmap_.height());
  // Limits left by the previous picture can hold back the resize above. Going from 200 wide to
  // 100, the old minimum keeps it at 200 until this new maximum brings it down.
  setMaximumSize(bitmap_.width(), bitmap_.height());
}

void TPelPic::SetFileName(const QString& name) {
  TBusyCursor hourglass;
  if (!name.isEmpty()) {
    // Loaded aside first: a failure leaves everything as it was.
    Picture loaded = LoadPicture(name.toStdString());
    QImage image = PictureToQImage(loaded);
    bitmap_ = std::move(loaded);
    image_ = std::move(image);
  }
  ScrollTo(0, 0);
  FitToBitmap();
  fileName_ = name;
  update();
}

void TPelPic::SaveToFile(const QString& name) {
  TBusyCursor hourglass;
  SavePictureBmp(bitmap_, name.toStdString());
  fileName_ = name;
}

void TPelPic::SetBitmap(const Picture& picture) {
  // Converted before anything is assigned, so an exception leaves bitmap_ and image_ matching each
  // other.
  QImage image = PictureToQImage(picture);
  bitmap_ = picture;
  image_ = std::move(image);
  ScrollTo(0, 0);
  FitToBitmap();
  update();
}

// Scroll bars confine the value to their range; without a scroll box the call has no effect.
void TPelPic::ScrollTo(int x, int y) {
  if (!scrollBox_) return;
  scrollBox_->horizontalScrollBar()->setValue(x);
  scrollBox_->verticalScrollBar()->setValue(y);
}

// A null pointer removes the selection. After release, setParent makes this widget the owner.
void TPelPic::SetSelection(std::unique_ptr<TSelection> selection) {
  delete selection_;
  selection_ = selection.release();
  if (selection_) selection_->setParent(this);
  update();
}

const TRegion* TPelPic::SelectionRegion() const {
  return selection_ ? selection_->Region() : nullptr;
}

void TPelPic::ToggleBand(const Band& band) {
  // A shape without pixels changes nothing on screen, drawn once or twice.
  if (band.a == band.b || (band.rect && (band.a.x() == band.b.x() || band.a.y() == band.b.y())))
    return;
  // Corners are compared in the order given, so the same rectangle with its corners swapped is a
  // second band. Painted together, the two cancel out on screen.
  auto it = std::find(bands_.begin(), bands_.end(), band);
  if (it != bands_.end())
    bands_.erase(it);
  else
    bands_.push_back(band);
  update();
}

void TPelPic::DrawBandLine(QPoint from, QPoint to) { ToggleBand(Band{false, from, to}); }

void TPelPic::DrawBandRect(QPoint a, QPoint b) { ToggleBand(Band{true, a, b}); }

void TPelPic::ClearBands() {
  if (bands_.empty()) return;
  bands_.clear();
  update();
}

void TPelPic::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  const QRect exposed = e->rect();
  const QRect picture = exposed.intersected(image_.rect());
  if (picture != exposed) p.fillRect(exposed, Qt::white);
  if (!picture.isEmpty()) p.drawImage(picture, image_, picture);
  if (selection_) selection_->Paint(p);
  if (bands_.empty()) return;

  // Each band inverts what is under it: not (pen xor screen).
  const QColor pen = palette().color(QPalette::Highlight);
  // A colour channel of 0xFF under a pen of 0x33 turns into 0x33, and a second pass gives 0xFF
  // again. Each band must therefore touch each of its pixels exactly once.
  p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
  p.setPen(QPen(pen, 1));
  for (const Band& b : bands_) {
    if (!b.rect) {
      p.drawPoints(LinePixels(b.a, b.b));
      continue;
    }
    // The outline is drawn as four strips that do not overlap. Corners (2,3) and (6,6) give w 4
    // and h 3: top row y 3, bottom row y 5, and sides one pixel high at x 2 and x 5, ten pixels in
    // all. The tests on h and w drop strips that would coincide.
    const int l = std::min(b.a.x(), b.b.x()), r = std::max(b.a.x(), b.b.x());
    const int t = std::min(b.a.y(), b.b.y()), bo = std::max(b.a.y(), b.b.y());
    const int w = r - l, h = bo - t;
    if (w <= 0 || h <= 0) continue;
    p.fillRect(QRect(l, t, w, 1), pen);
    if (h > 1) p.fillRect(QRect(l, bo - 1, w, 1), pen);
    if (h > 2) {
      p.fillRect(QRect(l, t + 1, 1, h - 2), pen);
      if (w > 1) p.fillRect(QRect(r - 1, t + 1, 1, h - 2), pen);
    }
  }
}

void TPelPic::mousePressEvent(QMouseEvent* e) {
  const QPoint pt = EventPoint(e);
  // Accepting keeps the event from travelling on to the parent widget.
  e->accept();
  emit mouseDown(e->button(), e->modifiers(), pt.x(), pt.y());
}

void TPelPic::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pt = EventPoint(e);
  e->accept();
  emit mouseMove(e->modifiers(), pt.x(), pt.y());
}

void TPelPic::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pt = EventPoint(e);
  e->accept();
  emit mouseUp(e->button(), e->modifiers(), pt.x(), pt.y());
}

}  // namespace zor
