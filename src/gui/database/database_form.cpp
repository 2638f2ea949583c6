/*
 * Browses the sorted font catalogue and ties together the selected row, the picture above the list
 * and the text search below it. A row number is the link between them: drawing, tool tip, picture
 * and foundry button turn it into an entry through RowEntry, and a search hands its match to
 * SelectRow. A change of the current row ends in ShowSelectedPicture. The search keeps its place
 * in position_, which UpdateButtons reads to choose the default button, so position_ has to be set
 * before that call. Slots that read the database or pictures run inside Guarded.
 */
#include "gui/database/database_form.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>

#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "engine/core/errors.h"
#include "engine/core/text_encoding.h"
#include "engine/database/catalogue_search.h"
#include "engine/database/database.h"
#include "engine/results/source_text.h"
#include "gui/app/busy_cursor.h"
#include "gui/app/error_box.h"
#include "gui/app/window_text.h"
#include "gui/app/zor_app.h"
#include "gui/database/picture_windows.h"
#include "platform/qt/image_io.h"

namespace zor {

namespace {

// The rows: every one read from the sorted catalogue when it is drawn.
class CatalogueRows : public QAbstractListModel {
 public:
  // The window is borrowed, not owned; the model hangs below the window's grid and goes with it.
  // The row count is fixed for the model's life, as no signal for added or removed rows is sent.
  CatalogueRows(const TDataBase* window, int rows, QObject* parent)
      : QAbstractListModel(parent), window_(window), rows_(rows) {}
  // A flat list: a valid parent is itself a row and has no children.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(EntryDisplayText(window_->RowEntry(index.row())));
    if (role != Qt::ToolTipRole) return {};
    QStringList lines;
    for (const std::string& l : window_->RowSourceLines(index.row())) lines << QString::fromStdString(l);
    // An empty QVariant, not an empty string, stands for "no tool tip" on a row without sources.
    return lines.isEmpty() ? QVariant() : QVariant(lines.join(QLatin1Char('\n')));
  }

 private:
  const TDataBase* window_;
  int rows_;
};

// Highlight or window colours, the text one pixel in from the cell's corner,
// the focus rectangle around a selected cell.
class CatalogueCell : public QStyledItemDelegate {
 public:
  // The height is measured once by the window and is the same for each row, which the grid's
  // uniform item sizes rely on.
  CatalogueCell(int rowHeight, QObject* parent) : QStyledItemDelegate(parent), height_(rowHeight) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), height_};
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    // The view uses one painter for its cells, so pen and font are put back at the end.
    p->save();
    // Colours come from the Active group whatever the window's state, so the selected row keeps
    // its full highlight while the focus is in the search field or in another window.
    p->fillRect(option.rect, selected ? pal.color(QPalette::Active, QPalette::Highlight)
                                      : pal.color(QPalette::Active, QPalette::Base));
    p->setPen(selected ? pal.color(QPalette::Active, QPalette::HighlightedText)
                       : pal.color(QPalette::Active, QPalette::Text));
    p->setFont(option.font);
    const QFontMetrics fm(option.font);
    // drawText takes the baseline, not the top, hence the ascent: a cell at top 40 with an ascent
    // of 12 draws at 53.
    p->drawText(option.rect.left() + 1, option.rect.top() + 1 + fm.ascent(),
                index.data(Qt::DisplayRole).toString());
    if (selected) {
      QStyleOptionFocusRect focus;
      focus.initFrom(option.widget);
      // initFrom has filled in the whole widget's rectangle, so the cell's must be set after it.
      focus.rect = option.rect;
      focus.backgroundColor = pal.color(QPalette::Highlight);
      QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p, option.widget);
    }
    p->restore();
  }

 private:
  int height_;
};

// Every typed letter in capitals.
class UpperCase : public QValidator {
 public:
  using QValidator::QValidator;
  // The text is changed in place and then accepted, so no key is refused: "ab1" becomes "AB1".
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

}  // namespace

// The order matters: the catalogue and the sources are loaded before the model that reads them is
// attached, and the signals are connected before the first row is selected, so that this selection
// already shows its picture.
TDataBase::TDataBase(QWidget* parent) : QWidget(parent) {
  setWindowTitle(Text(text::kDatabaseTitle));

  scrollBox_ = new QScrollArea(this);
  scrollBox_->setObjectName(QStringLiteral("ScrollBox1"));
  image_ = new QLabel;
  image_->setObjectName(QStringLiteral("Image1"));
  image_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // A QLabel has no signal for a double click, so eventFilter catches it.
  image_->installEventFilter(this);
  scrollBox_->setWidget(image_);
  // The label keeps the size it is given, and a picture larger than the box gets scroll bars
  // instead of being squeezed.
  scrollBox_->setWidgetResizable(false);
  scrollBox_->setFixedHeight(kPictureHeight);

  grid_ = new QListView(this);
  grid_->setObjectName(QStringLiteral("DrawGrid1"));
  QFont bold = QApplication::font();
  bold.setBold(true);
  grid_->setFont(bold);
  QPalette pal = grid_->palette();
  pal.setColor(QPalette::Text, Qt::black);
  grid_->setPalette(pal);
  grid_->setUniformItemSizes(true);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // An empty catalogue still gets one row, so SelectRow(0) below finds a valid index.
  rows_ = std::max<std::int32_t>(1, App().database.FontCount());
  sorted_ = TSortedCatalogue::Load(App().database);
  sources_ = TFontSources::Load(App().database);
  // The sample has an umlaut and descenders, so tall and deep letters both fit. The 2 leaves a
  // pixel above and below: text 15 high gives rows of 17.
  const int rowHeight = QFontMetrics(bold).size(Qt::TextSingleLine, QStringLiteral("qÜJg")).height() + 2;
  grid_->setModel(new CatalogueRows(this, rows_, grid_));
  grid_->setItemDelegate(new CatalogueCell(rowHeight, grid_));
  grid_->installEventFilter(this);

  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFixedHeight(kPanelHeight);
  sourceButton_ = new QPushButton(Text(text::kTypeFoundryButton), panel);
  sourceButton_->setObjectName(QStringLiteral("SourceButton"));
  button1_ = new QPushButton(Text(text::kSearchButton), panel);
  button1_->setObjectName(QStringLiteral("Button1"));
  button2_ = new QPushButton(Text(text::kSearchAgainButton), panel);
  button2_->setObjectName(QStringLiteral("Button2"));
  edit_ = new QLineEdit(panel);
  edit_->setObjectName(QStringLiteral("Edit1"));
  edit_->setValidator(new UpperCase(edit_));
  // The selection stays visible when the field loses the focus.
  QPalette editPal = edit_->palette();
  editPal.setColor(QPalette::Inactive, QPalette::Highlight, editPal.color(QPalette::Active, QPalette::Highlight));
  editPal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   editPal.color(QPalette::Active, QPalette::HighlightedText));
  edit_->setPalette(editPal);
  edit_->installEventFilter(this);
  for (QPushButton* b : {sourceButton_, button1_, button2_}) b->installEventFilter(this);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(4, 4, 4, 4);
  row->addWidget(sourceButton_);
  row->addWidget(button1_);
  row->addWidget(button2_);
  row->addWidget(edit_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(scrollBox_);
  layout->addWidget(grid_, 1);
  layout->addWidget(panel);
  resize(508, 369);

  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    // ShowSelectedPicture goes by the selection, not by the current row. A move that changes only
    // the current row would otherwise show the old picture again.
    if (i.isValid()) grid_->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect);
    Guarded(this, [&] { ShowSelectedPicture(); });
  });
  // A click on the row that is already current sends no currentRowChanged, so the picture is
  // loaded again from here.
  connect(grid_, &QListView::clicked, this, [this] { Guarded(this, [&] { ShowSelectedPicture(); }); });
  connect(grid_, &QListView::doubleClicked, this, [this] { Guarded(this, [&] { SourceButtonClick(); }); });
  connect(sourceButton_, &QPushButton::clicked, this, [this] { Guarded(this, [&] { SourceButtonClick(); }); });
  connect(button1_, &QPushButton::clicked, this, [this] { Guarded(this, [&] { Button1Click(); }); });
  connect(button2_, &QPushButton::clicked, this, [this] { Guarded(this, [&] { Button2Click(); }); });
  connect(edit_, &QLineEdit::textChanged, this, [this] { Edit1Change(); });

  SelectRow(0);  // a grid starts on its first row
  position_ = -1;
  UpdateButtons(nullptr);
  // Known as the database window once it is whole.
  App().databaseWindow = this;
}

TDataBase::~TDataBase() {
  // Clears the pointer only while it still means this window; a later window that has registered
  // itself stays known.
  if (App().databaseWindow == this) App().databaseWindow = nullptr;
}

// Runs while Qt draws a row, where an exception must not escape, so a ZorError turns into an empty
// entry. Other exceptions pass through.
TFontEntry TDataBase::RowEntry(int row) const {
  try {
    // Without any sorted copy the rows stay blank, as they always were.
    if (sorted_.source() == TSortedCatalogue::Source::None) return App().database.ReadSortedEntry(row);
    return sorted_.entry(row);
  } catch (const ZorError&) {
    return EmptyFontEntry();  // a damaged record shows as a blank row
  }
}

std::vector<std::string> TDataBase::RowSourceLines(int row) const {
  std::vector<std::string> lines;
  // Tested first, so a database without sources costs no record read for a tool tip.
  if (sources_.Empty()) return lines;
  const TFontEntry e = RowEntry(row);
  for (const TFontSource& s : sources_.Of(e.Name, e.Code, e.Style))
    lines.push_back(DisplayText(SourceText(s, TextTable::Builtin())));
  return lines;
}

int TDataBase::SelectedRow() const {
  const QModelIndexList rows = grid_->selectionModel()->selectedIndexes();
  // The order of selectedIndexes is not defined, so the smallest row is looked for: rows 7 and 3
  // give 3, no rows leave -1.
  int top = -1;
  for (const QModelIndex& i : rows)
    if (top < 0 || i.row() < top) top = i.row();
  return top;
}

void TDataBase::SelectRow(int row) {
  const QModelIndex i = grid_->model()->index(row, 0);
  // A row outside 0 to rows_ - 1 gives an invalid index and changes nothing.
  if (!i.isValid()) return;
  // A new current row shows its picture through currentRowChanged (where an
  // unreadable picture is reported); the same row shows it again here.
  const bool moves = grid_->selectionModel()->currentIndex() != i;
  grid_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
  grid_->scrollTo(i);
  // Not guarded here: an error in the picture goes on to the caller, for a search to the Guarded
  // of the button's slot.
  if (!moves) ShowSelectedPicture();
}

void TDataBase::ShowSelectedPicture() {
  const int row = SelectedRow();
  // Without a selection the picture shown last stays.
  if (row < 0) return;
  const std::string path = App().database.PictureFileName(RowEntry(row));
  if (path.empty() || !FileExists(path)) {
    image_->clear();
    // The label shrinks as well, or the box would keep the scroll range of the former picture.
    image_->resize(0, 0);
    return;
  }
  // Emptied before the load, which can throw: the box then stays blank instead of showing another
  // font's picture beside the new row.
  image_->clear();
  image_->resize(0, 0);
  const QImage picture = PictureToQImage(zor::LoadPicture(path));
  image_->setPixmap(QPixmap::fromImage(picture));
  // The scroll area does not size its widget, so the label has to take the picture's size itself.
  image_->resize(picture.size());
}

// cause is the widget the change came from. Typing passes edit_, which keeps the focus; nullptr
// sends the focus to the grid.
void TDataBase::UpdateButtons(QWidget* cause) {
  // Both are cleared first, so at most one button is the default afterwards, and none while the
  // field is empty.
  button1_->setDefault(false);
  button2_->setDefault(false);
  if (cause != edit_) grid_->setFocus();
  if (edit_->text().isEmpty()) {
    button1_->setEnabled(false);
    button2_->setEnabled(false);
    return;
  }
  button1_->setEnabled(true);
  // After a match in the last row there is nothing to search on.
  const bool again = position_ >= 0 && position_ < rows_ - 1;
  button2_->setEnabled(again);
  (again ? button2_ : button1_)->setDefault(true);
}

void TDataBase::Search(bool fromTop) {
  TBusyCursor busy;
  const std::string target = edit_->text().toStdString();
  if (fromTop) position_ = -1;
  // The last row already dealt with: -1 begins at the top, 4 goes on behind row 4.
  const int from = position_;
  // The position follows the rows tried: a damaged record stops the search
  // there, and the next search goes on after it.
  std::int32_t examined = from;
  std::int32_t found;
  try {
    found = SearchCatalogue(App().database, target, from, TextTable::Builtin(), &examined);
  } catch (...) {
    position_ = examined;
    throw;
  }
  // Nothing found: the selection stays where it was, and the position returns to -1 before
  // UpdateButtons, which then makes the search from the top the default again.
  if (found < 0) {
    button2_->setEnabled(false);
    position_ = -1;
    UpdateButtons(nullptr);
    return;
  }
  // Stored before SelectRow, which can throw on an unreadable picture, so the match still counts
  // as the place to go on from.
  position_ = found;
  SelectRow(found);
  if (found < rows_ - 1) {
    // Enabled before it gets the focus, since a disabled button cannot take it. With the focus
    // there, Return repeats the search. With 10 rows this holds for matches up to row 8; a match
    // in row 9 gives the focus back to the grid.
    button2_->setEnabled(true);
    button2_->setFocus();
  } else {
    button2_->setEnabled(false);
    UpdateButtons(nullptr);
  }
}

void TDataBase::Button1Click() { Search(true); }
void TDataBase::Button2Click() { Search(false); }

// Another text makes the last match meaningless, so the next search starts at the top and
// searching on is switched off until there is a new match. Text set by code comes through here
// too.
void TDataBase::Edit1Change() {
  position_ = -1;
  UpdateButtons(edit_);
}

void TDataBase::SourceButtonClick() {
  const int row = SelectedRow();
  // The row's Code picks the foundry picture. A double click on a row ends here as well.
  if (row >= 0) ShowFoundryPicture(RowEntry(row).Code);
}

void TDataBase::Image1DblClick() {
  const int row = SelectedRow();
  if (row >= 0) ShowFontPicture(RowEntry(row));
}

// The image's double click; Return presses the focused button, else the
// default one, as in a dialog.
bool TDataBase::eventFilter(QObject* watched, QEvent* e) {
  if (watched == image_ && e->type() == QEvent::MouseButtonDblClick) {
    Guarded(this, [&] { Image1DblClick(); });
    return true;
  }
  if (e->type() == QEvent::KeyPress && watched == grid_) {
    // The grid has no search of its own by typing: that is the field's.
    const auto* k = static_cast<QKeyEvent*>(e);
    // Only printable text without Ctrl, Alt or Meta is swallowed. Arrow keys carry no text and
    // still move the row; the text of Return is not printable, so it reaches the tests below.
    if (!k->text().isEmpty() && k->text().at(0).isPrint() &&
        !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
      return true;
  }
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // A button outside a dialog takes Return only when it is the default:
    // the focused one (Search again after a match) is pressed here.
    auto* button = qobject_cast<QPushButton*>(watched);
    if (enter && button && (button == sourceButton_ || button == button1_ || button == button2_)) {
      if (button->isEnabled()) button->click();
      // Consumed even when the button is disabled, so the same key press cannot go on to another
      // handler.
      return true;
    }
  }
  if (e->type() == QEvent::KeyPress && (watched == edit_ || watched == grid_)) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // UpdateButtons sets at most one default, so the order does not matter. With none, as for an
      // empty field, the key goes to the widget itself.
      for (QPushButton* b : {button1_, button2_})
        if (b->isDefault() && b->isEnabled()) {
          b->click();
          return true;
        }
    }
  }
  return QWidget::eventFilter(watched, e);
}

}  // namespace zor
