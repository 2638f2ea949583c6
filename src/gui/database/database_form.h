#pragma once
#include "engine/database/sorted_catalogue.h"
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/database/font_entry.h"
#include "engine/database/font_sources.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;

namespace zor {

// The database window: every font of the sorted catalogue in one column,
// the picture of the selected font above, a text search below and buttons
// for the foundry picture. A row's tool tip says where to get its font and
// under which licence, when the database keeps that (SOURCES.TXT). While it
// exists App().databaseWindow points to it.
class TDataBase : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPictureHeight = 205;
  static constexpr int kPanelHeight = 37;

  explicit TDataBase(QWidget* parent = nullptr);
  ~TDataBase() override;
  // The window opens at 508 x 369 (the sub-window takes its size from here).
  QSize sizeHint() const override { return {508, 369}; }

  // The top row of the grid's selection, -1 when nothing is selected.
  int SelectedRow() const;
  // Makes row the grid's current and selected row (and shows its picture).
  void SelectRow(int row);
  int SearchPosition() const { return position_; }
  int RowCount() const { return rows_; }
  // The entry of a sorted catalogue row; the empty entry when the file or
  // the record is missing or damaged.
  TFontEntry RowEntry(int row) const;
  // Where the row's font comes from and its licence, a line per source;
  // empty when the database keeps no source for it.
  std::vector<std::string> RowSourceLines(int row) const;

  void Button1Click();   // search from the top
  void Button2Click();   // search on from the last match
  void SourceButtonClick();
  void Image1DblClick();

  QListView* Grid() const { return grid_; }
  QLabel* Image() const { return image_; }
  QScrollArea* ScrollBox() const { return scrollBox_; }
  QLineEdit* SearchEdit() const { return edit_; }
  QPushButton* SourceButton() const { return sourceButton_; }
  QPushButton* SearchButton() const { return button1_; }
  QPushButton* SearchAgainButton() const { return button2_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ShowSelectedPicture();
  void UpdateButtons(QWidget* cause);
  void Search(bool fromTop);
  void Edit1Change();

  QScrollArea* scrollBox_ = nullptr;
  QLabel* image_ = nullptr;
  QListView* grid_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QPushButton* sourceButton_ = nullptr;
  QPushButton* button1_ = nullptr;
  QPushButton* button2_ = nullptr;
  int rows_ = 1;
  // The rows as the catalogue search sees them: FONTLIST.ALL while it is in
  // step with the catalogue, else the catalogue's records sorted.
  TSortedCatalogue sorted_;
  TFontSources sources_;
  int position_ = -1;  // row of the last match
};

}  // namespace zor
