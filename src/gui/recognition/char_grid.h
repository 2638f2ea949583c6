#pragma once
#include <functional>

#include <QWidget>

namespace zor {

// The palette's 4 x 17 grid of character cells (24 x 17, one-pixel grid
// lines). Colours come from the palette; presses are reported by cell.
class TCharGrid : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCellWidth = 24;
  static constexpr int kCellHeight = 17;

  // colours(ch, background, letter) fills in the colours of character index ch.
  using ColourFn = std::function<void(int ch, QColor& background, QColor& letter)>;
  TCharGrid(ColourFn colours, QWidget* parent = nullptr);

  static QRect CellRect(int cell);
  static int CellAt(const QPoint& p);  // -1 on a grid line or outside
  void RepaintCell(int cell);

 signals:
  void cellPressed(int cell);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  ColourFn colours_;
};

}  // namespace zor
