/*
 * Draws a one-column list whose texts are fetched row by row during painting. The scroll bars hold
 * the view's position: the vertical value is the first row shown, the horizontal one a pixel
 * offset, and painting and mouse hits both start from them. Clicks and keys move the selection
 * through SetRow. The row count stays at least 1 and the selected row inside it, which the
 * clamping relies on.
 */
#include "gui/generator/private_database_grid.h"

#include <algorithm>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace zor {

TPrivateDatabaseGrid::TPrivateDatabaseGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  QFont f = font();
  f.setBold(true);
  setFont(f);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Qt::black);
  p.setColor(QPalette::Text, Qt::black);
  setPalette(p);
  const QFontMetrics fm(f);
  rowHeight_ = fm.height() + 2;  // the text height of "qÜJg": the font's full cell
  // Measured with the bold font set above: a W of 12 pixels gives a column of 1536.
  columnWidth_ = 128 * fm.horizontalAdvance(QLatin1Char('W'));
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  UpdateScrollBars();
}

void TPrivateDatabaseGrid::SetRowCount(int rows) {
  rows_ = std::max(1, rows);
  // The selection keeps its row number if it can: row 9 becomes row 4 when only 5 rows remain.
  row_ = std::clamp(row_, 0, rows_ - 1);
  UpdateScrollBars();
  viewport()->update();
}

void TPrivateDatabaseGrid::SetRow(int row) {
  row_ = std::clamp(row, 0, rows_ - 1);
  // Keep the selected row in view, as the grid's keyboard does.
  QScrollBar* v = verticalScrollBar();
  // Scrolls no further than needed: with 10 visible rows from row 0, selecting row 12 sets the bar
  // to 12 - 10 + 1 = 3, so rows 3 to 12 show.
  if (row_ < v->value()) v->setValue(row_);
  else if (row_ >= v->value() + VisibleRows()) v->setValue(row_ - VisibleRows() + 1);
  viewport()->update();
}

QString TPrivateDatabaseGrid::RowText(int row) const {
  // Calling an empty std::function throws, so a missing source is tested first.
  if (!source_ || row < 0 || row >= rows_) return QString();
  return source_(row);
}

int TPrivateDatabaseGrid::VisibleRows() const {
  // Counts whole rows only, and at least one, so paging still moves in a view lower than a row.
  return std::max(1, viewport()->height() / rowHeight_);
}

// The vertical bar scrolls by whole rows, the horizontal one by pixels.
void TPrivateDatabaseGrid::UpdateScrollBars() {
  verticalScrollBar()->setRange(0, std::max(0, rows_ - VisibleRows()));
  verticalScrollBar()->setPageStep(VisibleRows());
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setRange(0, std::max(0, columnWidth_ + 1 - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(16);
}

void TPrivateDatabaseGrid::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateScrollBars();
}

void TPrivateDatabaseGrid::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const QPalette& pal = palette();
  p.fillRect(viewport()->rect(), pal.color(QPalette::Window));
  const int first = verticalScrollBar()->value();
  const int x0 = -horizontalScrollBar()->value();
  // Takes in the row cut off at the bottom: a height of 105 with rows of 20 holds 5 whole rows,
  // and first + 5 is the partial sixth.
  const int last = std::min(rows_ - 1, first + viewport()->height() / rowHeight_);
  for (int r = first; r <= last; ++r) {
    const QRect cell(x0, (r - first) * rowHeight_, columnWidth_, rowHeight_);
    const bool selected = r == row_;
    p.fillRect(cell, pal.color(selected ? QPalette::Highlight : QPalette::Window));
    p.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::WindowText));
    p.drawText(cell.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, RowText(r));
    // One column with vertical lines: the line on the cell's right edge.
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
    if (selected && hasFocus()) {
      QStyleOptionFocusRect o;
      o.initFrom(this);
      o.rect = cell;
      o.backgroundColor = pal.color(QPalette::Highlight);
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
    }
  }
}

void TPrivateDatabaseGrid::mousePressEvent(QMouseEvent* e) {
  const int r = verticalScrollBar()->value() + e->position().toPoint().y() / rowHeight_;
  // A press below the last row or right of the column leaves the selection alone.
  if (e->button() == Qt::LeftButton && r < rows_ &&
      e->position().x() < columnWidth_ - horizontalScrollBar()->value())
    SetRow(r);
  QAbstractScrollArea::mousePressEvent(e);
}

void TPrivateDatabaseGrid::keyPressEvent(QKeyEvent* e) {
  // The cases need no bounds checks, because SetRow clamps the result.
  switch (e->key()) {
    case Qt::Key_Up: SetRow(row_ - 1); break;
    case Qt::Key_Down: SetRow(row_ + 1); break;
    case Qt::Key_PageUp: SetRow(row_ - VisibleRows()); break;
    case Qt::Key_PageDown: SetRow(row_ + VisibleRows()); break;
    case Qt::Key_Home: SetRow(0); break;
    case Qt::Key_End: SetRow(rows_ - 1); break;
    default: QAbstractScrollArea::keyPressEvent(e); return;
  }
}

}  // namespace zor
