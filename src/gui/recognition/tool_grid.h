#pragma once
#include <QImage>
#include <QWidget>

namespace zor {

class TToolStates;

// The palette's 3 x 2 grid of tool cells (32 x 23, one-pixel grid lines):
// an enabled tool shows its icon, the selected one is inverted, a disabled
// one is an empty cell. Reports presses; the palette decides.
class TToolGrid : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCellWidth = 32;
  static constexpr int kCellHeight = 23;

  TToolGrid(const TToolStates& states, QWidget* parent = nullptr);
  // The cell rectangle of tool t (without the grid line).
  static QRect CellRect(int t);
  // The tool under a point, -1 on a grid line or outside.
  static int ToolAt(const QPoint& p);

 signals:
  void toolPressed(int t);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  const TToolStates& states_;
  QImage strip_;  // the 128 x 16 icon strip
};

}  // namespace zor
