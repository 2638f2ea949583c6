/*
 * Paints the character cells and turns a press into a cell number. CellRect and CellAt are inverse
 * mappings over the same spacing, so painting, repainting and hit tests agree. Colours are asked
 * for at each paint and not stored here; when they change, the cell needs RepaintCell.
 */
#include "gui/recognition/char_grid.h"

#include <QMouseEvent>
#include <QPainter>

#include "engine/recognition/palette_layout.h"

namespace zor {

namespace {
constexpr int kLine = 1;
}

TCharGrid::TCharGrid(ColourFn colours, QWidget* parent) : QWidget(parent), colours_(std::move(colours)) {
  setFixedSize(kCharGridColumns * (kCellWidth + kLine) + kLine, kCharGridRows * (kCellHeight + kLine));
}

QRect TCharGrid::CellRect(int cell) {
  const int column = cell % kCharGridColumns, row = cell / kCharGridColumns;
  return QRect(column * (kCellWidth + kLine), row * (kCellHeight + kLine), kCellWidth, kCellHeight);
}

int TCharGrid::CellAt(const QPoint& p) {
  // Tested before dividing, because division truncates towards zero: -5 / 25 is 0 and would pass
  // for the first column.
  if (p.x() < 0 || p.y() < 0) return -1;
  const int column = p.x() / (kCellWidth + kLine), row = p.y() / (kCellHeight + kLine);
  if (column >= kCharGridColumns || row >= kCharGridRows) return -1;
  // The last pixel of each step is the line: x = 24 gives 24 % 25 = 24 and no cell, while x = 25
  // starts the second column.
  if (p.x() % (kCellWidth + kLine) >= kCellWidth || p.y() % (kCellHeight + kLine) >= kCellHeight)
    return -1;
  return row * kCharGridColumns + column;
}

void TCharGrid::RepaintCell(int cell) {
  if (cell >= 0 && cell < kCharGridCells) update(CellRect(cell));
}

void TCharGrid::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.setClipRegion(e->region());
  p.fillRect(rect(), palette().color(QPalette::Mid));  // the grid lines
  const QFontMetrics fm(font());
  for (int cell = 0; cell < kCharGridCells; ++cell) {
    const QRect r = CellRect(cell);
    if (!e->region().intersects(r)) continue;
    // These colours stand if the callback leaves them unchanged.
    QColor background = Qt::white, letter = Qt::black;
    colours_(CellCharIndex(cell), background, letter);
    p.fillRect(r, background);
    const QString text(QChar::fromLatin1(CharLayoutAt(cell)));
    p.setPen(letter);
    p.drawText(QPoint(r.left() + (kCellWidth - fm.horizontalAdvance(text)) / 2, r.top() + fm.ascent()),
               text);
  }
}

// Any button: the cells react to the press itself.
void TCharGrid::mousePressEvent(QMouseEvent* e) {
  const int cell = CellAt(e->position().toPoint());
  if (cell >= 0) emit cellPressed(cell);
}

}  // namespace zor
