#pragma once
#include <functional>

#include <QAbstractScrollArea>
#include <QString>

namespace zor {

// The generator window's view of a catalogue: one column of rows drawn by
// the program, the text of each row asked for when it is painted. Like the
// platform's grid it always has at least one row; rows the text source has
// nothing for are drawn empty.
class TPrivateDatabaseGrid : public QAbstractScrollArea {
  Q_OBJECT
 public:
  using RowTextSource = std::function<QString(int row)>;

  explicit TPrivateDatabaseGrid(QWidget* parent = nullptr);

  void SetRowTextSource(RowTextSource source) { source_ = std::move(source); }
  // One row per record (at least one); the view repaints.
  void SetRowCount(int rows);
  int RowCount() const { return rows_; }
  int RowHeight() const { return rowHeight_; }
  int ColumnWidth() const { return columnWidth_; }
  // The selected row (the first at start, as on the platform's grid).
  int Row() const { return row_; }
  void SetRow(int row);
  // What a row shows: the source's text, empty when there is no source.
  QString RowText(int row) const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void UpdateScrollBars();
  int VisibleRows() const;

  RowTextSource source_;
  int rows_ = 1;
  int row_ = 0;
  int rowHeight_ = 16;
  int columnWidth_ = 0;
};

}  // namespace zor
