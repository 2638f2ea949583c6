/*
 * Draws a grid of tool icons and turns mouse presses into tool numbers. The enabled and selected
 * states belong to an object held by reference and are read at each paint, so that object must
 * outlive the grid, and whoever changes it must call update(). CellRect and ToolAt use the same
 * cell pitch, so a press finds the cell drawn under it.
 */
#include "gui/recognition/tool_grid.h"

#include <QMouseEvent>
#include <QPainter>

#include "engine/recognition/palette_layout.h"
#include "gui/recognition/palette_resources.h"

namespace zor {

namespace {
constexpr int kLine = 1;
}

TToolGrid::TToolGrid(const TToolStates& states, QWidget* parent)
    : QWidget(parent), states_(states) {
  InitPaletteResources();
  strip_ = QImage(QStringLiteral(":/palette/tools.bmp"));
  setFixedSize(kToolGridColumns * (kCellWidth + kLine), kToolGridRows * (kCellHeight + kLine));
  strip_ = strip_.convertToFormat(QImage::Format_RGB32);
}

QRect TToolGrid::CellRect(int t) {
  const int column = t % kToolGridColumns, row = t / kToolGridColumns;
  return QRect(column * (kCellWidth + kLine), row * (kCellHeight + kLine), kCellWidth, kCellHeight);
}

int TToolGrid::ToolAt(const QPoint& p) {
  // Tested before dividing: integer division rounds towards zero, so x = -5 would otherwise count
  // as column 0.
  if (p.x() < 0 || p.y() < 0) return -1;
  const int column = p.x() / (kCellWidth + kLine), row = p.y() / (kCellHeight + kLine);
  // The pitch is 33 across: x = 32 leaves remainder 32 and is the grid line, x = 33 starts column
  // 1.
  if (p.x() % (kCellWidth + kLine) >= kCellWidth || p.y() % (kCellHeight + kLine) >= kCellHeight)
    return -1;
  return ToolAtCell(column, row);
}

void TToolGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Mid));  // the grid lines
  for (int t = 0; t < kPaletteToolCount; ++t) {
    const QRect cell = CellRect(t);
    p.fillRect(cell, palette().color(QPalette::Base));  // the grid canvas: window colour
    if (!states_.Enabled(t)) continue;
    const QPoint at(cell.left() + (kCellWidth - kToolIconSize) / 2,
                    cell.top() + (kCellHeight - kToolIconSize) / 2);
    p.drawImage(at, strip_, QRect(kToolIconSize * t, 0, kToolIconSize, kToolIconSize));
    // XOR with white inverts icon and background alike; the normal mode must come back before the
    // next cell is filled.
    if (states_.Selected(t)) {
      p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      p.fillRect(cell, Qt::white);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
  }
}

// Any button: the cells react to the press itself.
void TToolGrid::mousePressEvent(QMouseEvent* e) {
  const int t = ToolAt(e->position().toPoint());
  if (t >= 0) emit toolPressed(t);
}

}  // namespace zor
