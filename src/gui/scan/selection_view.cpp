/*
 * Keeps a selected region and draws it in one of several modes onto the owner's painter. A new
 * region goes into the state, from which the outline is computed before the owner is asked to
 * repaint. Brush, patterns and idle hook belong to the mode: changing it discards them, so the
 * colour is set before the mode and animation is switched on after it. While animated, idle
 * notifications swap the brush between two patterns and repaint just the outline.
 */
#include "gui/scan/selection_view.h"

#include <vector>

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QWidget>

namespace zor {

namespace {

// The region's pixels as a QRegion. A canonical region's rows are exactly
// the y-x banded, non-touching rectangles QRegion::setRects expects.
QRegion ToQRegion(const TRegion& region) {
  std::vector<QRect> rects;
  // One rectangle per run; x2 is exclusive, so a run from 3 to 7 in row 5 becomes a rectangle 4
  // wide that covers x = 3 to 6.
  rects.reserve(region.runCount());
  for (const TRegion::Row row : region)
    for (const TRun& run : row.runs) rects.emplace_back(run.x1, row.y, run.x2 - run.x1, 1);
  QRegion q;
  if (!rects.empty()) q.setRects(rects.data(), int(rects.size()));
  return q;
}

// 8 x 8: the ground colour, then the squares (0,0)-(4,4) and (3,3)-(8,8) in
// the other colour (right and bottom exclusive; they share pixel (3,3)).
QBitmap MakePattern(bool blackGround) {
  QImage img(8, 8, QImage::Format_MonoLSB);
  img.setColorCount(2);
  // Index 0 is white and index 1 black, so black pixels become the set bits of the bitmap, which a
  // brush paints in its own colour.
  img.setColor(0, qRgb(255, 255, 255));
  img.setColor(1, qRgb(0, 0, 0));
  img.fill(blackGround ? 1 : 0);
  // The two grounds give exact inverses, so a phase change flips each pixel of the outline. The
  // squares cover 16 + 25 - 1 = 40 of the 64 pixels, black in one pattern and white in the other.
  const uint square = blackGround ? 0 : 1;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if ((x < 4 && y < 4) || (x >= 3 && y >= 3)) img.setPixel(x, y, square);
  return QBitmap::fromImage(img, Qt::ThresholdDither);
}

// Draws a frame one pixel thick inside r and fills no pixel twice: the sides leave out the
// corners. A 5 x 4 rectangle takes 5 + 5 + 2 + 2 = 14 pixels; one row or one column is drawn once.
void FrameRect(QPainter& p, const QRect& r, const QBrush& brush) {
  if (r.width() <= 0 || r.height() <= 0) return;
  p.fillRect(QRect(r.left(), r.top(), r.width(), 1), brush);
  if (r.height() > 1) p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), brush);
  if (r.height() > 2) {
    p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), brush);
    if (r.width() > 1) p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), brush);
  }
}

}  // namespace

TSelection::TSelection(QWidget* owner) : QObject(owner) {
  animSpeed_ = 200;
  // mode_ is still smNone here, so this counts as a change and builds the patterns and the brush.
  SetMode(smPatternFrame);
}

TSelection::~TSelection() { SetMode(smNone); }

QWidget* TSelection::owner() const { return qobject_cast<QWidget*>(parent()); }

void TSelection::BuildPatterns() {
  patternA_ = MakePattern(false);
  patternB_ = MakePattern(true);
}

void TSelection::FreeBrush() {
  brush_ = QBrush();
  patternA_ = QBitmap();
  patternB_ = QBitmap();
  // Matches the first pattern, which SetMode puts into a new patterned brush.
  phaseB_ = false;
}

void TSelection::SetMode(std::uint8_t mode) {
  // Because of this return, a colour set while smSolid is on reaches the brush only when the mode
  // is left and chosen again.
  if (mode == mode_) return;
  // The installed handler captures this object. It is taken out with the old mode, so even smAnts
  // starts without movement until SetAnimate is called.
  if (idleHooked_) {
    TApplicationIdle::Instance().SetOnIdle(previousIdle_);
    previousIdle_ = nullptr;
    idleHooked_ = false;
  }
  FreeBrush();
  mode_ = mode;
  if (mode == smAnts || mode == smPatternFrame) {
    BuildPatterns();
    brush_ = QBrush(Qt::black, patternA_);
  } else if (mode == smSolid) {
    brush_ = QBrush(color_, Qt::SolidPattern);
  }
  if (QWidget* w = owner()) w->update();
}

void TSelection::SetAnimate(bool on) {
  TApplicationIdle& idle = TApplicationIdle::Instance();
  if (on && !idleHooked_) {
    // Kept before it is replaced, because IdleStep passes each notification on to it.
    previousIdle_ = idle.OnIdle();
    idle.SetOnIdle([this](QObject* sender, bool& done) { IdleStep(sender, done); });
    idleHooked_ = true;
  } else if (!on && idleHooked_ && mode_ == smAnts) {
    idle.SetOnIdle(previousIdle_);
    previousIdle_ = nullptr;
    idleHooked_ = false;
  }
}

void TSelection::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  if (QWidget* w = owner()) w->update();
}

void TSelection::SetRegion(const TRegion* region, TSelectCombine combine) {
  state_.SetRegion(region, combine);
  // Must follow the change of state, since the outline is computed from the combined region.
  RebuildOutline();
  if (QWidget* w = owner()) w->update();
}

void TSelection::RebuildOutline() {
  outline_ = QRegion();
  const TRegion* r = state_.Region();
  if (!r || r->isEmpty()) return;
  // Pixels that keep all four neighbours inside; the outline is the rest.
  const TRegion inner = r->intersected(r->translated(1, 0))
                            .intersected(r->translated(-1, 0))
                            .intersected(r->translated(0, 1))
                            .intersected(r->translated(0, -1));
  // Each shift tests one neighbour. A 3 x 3 block keeps only its centre as inner and gives 8
  // outline pixels; a block 2 wide has no inner pixel, so all of it is outline.
  outline_ = ToQRegion(r->subtracted(inner));
}

void TSelection::Paint(QPainter& p) const {
  if (!visible_) return;
  const QRect bounds(Left(), Top(), Width(), Height());
  switch (mode_) {
    case smAnts: {
      if (outline_.isEmpty()) return;
      p.save();
      // The pattern's clear bits are white, as a monochrome pattern brush
      // paints them, not transparent.
      p.setBackgroundMode(Qt::OpaqueMode);
      p.setBackground(Qt::white);
      // A null rectangle stands for no clipping, and then all of the outline is drawn.
      const QRect clip = p.hasClipping() ? p.clipBoundingRect().toAlignedRect() : QRect();
      for (const QRect& r : outline_)
        if (clip.isNull() || clip.intersects(r)) p.fillRect(r, brush_);
      p.restore();
      break;
    }
    case smPatternFrame:
      p.save();
      p.setBackgroundMode(Qt::OpaqueMode);
      p.setBackground(Qt::white);
      FrameRect(p, bounds, brush_);
      p.restore();
      break;
    case smFocusRect:
      if (bounds.isEmpty()) return;
      p.save();
      // XOR with white inverts what lies under the dots, so they show on black as well as on
      // white.
      p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      p.setPen(QPen(Qt::white, 0, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      // A one pixel pen reaches one pixel past the rectangle's width and height, so both are
      // reduced by 1 to stay inside the bounds.
      p.drawRect(bounds.adjusted(0, 0, -1, -1));
      p.restore();
      break;
    case smSolid:
      if (const TRegion* r = state_.Region()) {
        const QRect clip = p.hasClipping() ? p.clipBoundingRect().toAlignedRect() : QRect();
        for (const TRegion::Row row : *r) {
          // Rows outside the area being repainted are skipped; clip.bottom() is itself still
          // inside.
          if (!clip.isNull() && (row.y < clip.top() || row.y > clip.bottom())) continue;
          for (const TRun& run : row.runs) p.fillRect(QRect(run.x1, row.y, run.x2 - run.x1, 1), brush_);
        }
      }
      break;
    default:
      break;
  }
}

void TSelection::RepaintOutline() {
  if (QWidget* w = owner()) w->update(outline_);
}

void TSelection::IdleStep(QObject* sender, bool& done) {
  if (mode_ == smAnts && state_.HasRegion()) {
    // At speed 200 the counter climbs from 0 to 201 in 201 calls, and the 202nd changes the phase
    // and starts again at 0. Without a region it stands still.
    if (counter_ <= animSpeed_) {
      counter_ = std::int16_t(counter_ + 1);
    } else {
      phaseB_ = !phaseB_;
      // Only the texture changes; the brush keeps its black colour for the set bits.
      brush_.setTexture(phaseB_ ? patternB_ : patternA_);
      ++steps_;
      counter_ = 0;
      RepaintOutline();
    }
  }
  if (previousIdle_)
    previousIdle_(sender, done);
  else
    done = false;
}

}  // namespace zor
