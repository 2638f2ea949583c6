#pragma once
#include <cstdint>

#include <QBitmap>
#include <QBrush>
#include <QColor>
#include <QObject>
#include <QRegion>

#include "engine/scan/region.h"
#include "engine/scan/selection.h"
#include "gui/scan/idle_notifier.h"

class QPainter;
class QWidget;

namespace zor {

enum TSelectionMode : std::uint8_t {
  smNone = 0,
  smAnts = 1,          // the region's outline with the pattern brush, animated
  smPatternFrame = 2,  // the bounds' outline with the pattern brush
  smFocusRect = 3,     // a dotted focus rectangle around the bounds
  smSolid = 4,         // the region filled with Color
};

// The selection of a picture control: the selected pixels in picture
// coordinates and how they are drawn. It has no surface of its own; the
// owning control (a QWidget, the parent) calls Paint from its paintEvent.
//
// The marching ants advance one phase per AnimSpeed + 2 idle notifications
// (see TApplicationIdle for how those are paced). A phase change repaints
// only the outline's pixels.
class TSelection : public QObject {
  Q_OBJECT
 public:
  explicit TSelection(QWidget* owner);
  ~TSelection() override;

  // Does nothing for the current mode; otherwise unhooks the idle handler
  // and builds what the new mode draws with. Color is read here for smSolid.
  void SetMode(std::uint8_t mode);
  std::uint8_t Mode() const { return mode_; }
  // Installs IdleStep as the application idle handler (keeping the previous
  // one), or in smAnts puts the previous one back.
  void SetAnimate(bool on);
  bool IdleHooked() const { return idleHooked_; }

  // Combines a copy of region (none for nullptr); the caller keeps its own.
  // The owner is repainted.
  void SetRegion(const TRegion* region, TSelectCombine combine);
  const TRegion* Region() const { return state_.Region(); }
  const TSelectionRegion& State() const { return state_; }
  int Left() const { return state_.Left(); }
  int Top() const { return state_.Top(); }
  int Width() const { return state_.Width(); }
  int Height() const { return state_.Height(); }

  QColor Color() const { return color_; }
  void SetColor(const QColor& c) { color_ = c; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  std::int16_t AnimSpeed() const { return animSpeed_; }
  void SetAnimSpeed(std::int16_t v) { animSpeed_ = v; }
  std::int16_t Counter() const { return counter_; }

  // The outline phase the brush holds: false PatternA, true PatternB.
  bool PhaseB() const { return phaseB_; }
  // Phase changes made by IdleStep so far.
  int AnimationSteps() const { return steps_; }
  const QBitmap& PatternA() const { return patternA_; }
  const QBitmap& PatternB() const { return patternB_; }
  const QBrush& Brush() const { return brush_; }

  // Draws by Mode; nothing while not Visible.
  void Paint(QPainter& p) const;
  // The pixels smAnts draws: those of the region with a 4-neighbour outside.
  const QRegion& OutlinePixels() const { return outline_; }

  // One idle notification: counts, and every AnimSpeed + 2 calls switches
  // the outline's phase; then the previous handler (if any) decides done,
  // else done := false.
  void IdleStep(QObject* sender, bool& done);

 private:
  void BuildPatterns();
  void FreeBrush();
  void RebuildOutline();
  void RepaintOutline();
  QWidget* owner() const;

  TSelectionRegion state_;
  std::uint8_t mode_ = smNone;
  QColor color_;
  bool visible_ = true;
  std::int16_t animSpeed_ = 200;
  std::int16_t counter_ = 0;
  QBitmap patternA_;
  QBitmap patternB_;
  QBrush brush_;
  bool phaseB_ = false;
  int steps_ = 0;
  bool idleHooked_ = false;
  TIdleHandler previousIdle_;
  QRegion outline_;
};

}  // namespace zor
