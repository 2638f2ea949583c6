/*
 * Shows the outcome of a search in one form that works in three states: result view, list of
 * similar fonts, or not found. The constructor builds the widgets, lets BuildLists settle the
 * state from view_, then loads the picture and notes, fixes the size and chooses the focus, in
 * that order because each step reads what the one before has set. From then on listShown_ decides
 * which entry counts as selected, and the picture, the notes and both picture commands follow it.
 * SwitchButtonClick flips that flag and refreshes what depends on it. Entry indexes address view_,
 * while the database is asked by the font number stored in an entry.
 */
#include "gui/results/result_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "engine/database/database.h"
#include "engine/results/source_text.h"
#include "gui/app/error_box.h"
#include "gui/app/window_text.h"
#include "gui/app/zor_app.h"
#include "gui/database/picture_windows.h"
#include "gui/results/font_notes_pane.h"
#include "platform/qt/image_io.h"
#include "platform/qt/qt_colour.h"

namespace zor {

namespace {

// The window as laid out: client area and picture strip before the
// creation step gives the picture its fixed height.
constexpr int kDesignClientWidth = 458;
constexpr int kDesignClientHeight = 280;
constexpr int kDesignScrollBoxHeight = 180;
constexpr int kScrollBoxHeight = 205;
constexpr int kButtonPanelHeight = 36;
constexpr int kRowHeight = 16;
constexpr int kNotFoundMargin = 8;

// A list row: the entry's colour square, then its text over the rest of the row.
class TResultRowDelegate : public QStyledItemDelegate {
 public:
  TResultRowDelegate(const TResultView& view, QObject* parent)
      : QStyledItemDelegate(parent), view_(view) {}

  // The list items hold empty strings; colour and text come from view_ by row number, so row i
  // must stay entry i. In a row 458 wide and 16 high at x 0, the colour square covers x 0 to 15
  // and the text gets the remaining 442 pixels.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int i = index.row();
    const QRect r = option.rect;
    const int h = r.height();
    p->save();
    // The square keeps the entry's colour in a selected row too; the highlight covers the text
    // part alone.
    p->fillRect(QRect(r.left(), r.top(), h, h), ToQColor(view_.EntryColour(i)));
    const bool selected = option.state & QStyle::State_Selected;
    const QRect textRect(r.left() + h, r.top(), r.width() - h, h);
    p->fillRect(textRect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    p->setFont(option.font);
    const std::string text = view_.ListRowText(App().database, i, TextTable::Builtin());
    p->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                QString::fromStdString(text));
    p->restore();
  }

  // The list is set to uniform item sizes, so one fixed answer must do for each row.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(kDesignClientWidth, kRowHeight);
  }

 private:
  // Refers to the form's own view_, which is read again at each paint.
  const TResultView& view_;
};

}  // namespace

TResultFrm::TResultFrm(const TConclusion& conclusion, const TThresholds& thresholds, QWidget* parent)
    : QWidget(parent),
      view_(conclusion, thresholds),
      twins_(TTwinGroups::Load(App().database)),
      sources_(TFontSources::Load(App().database)) {
  App().resultWindow = this;
  setFocusPolicy(Qt::ClickFocus);

  scrollBox1_ = new QScrollArea(this);
  // The label keeps the size ShowSelectedPicture gives it, and a picture larger than the box is
  // scrolled instead of being squeezed.
  scrollBox1_->setWidgetResizable(false);
  scrollBox1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Made without a parent because setWidget below hands it to the scroll area, which then owns it.
  image1_ = new QLabel;
  image1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // A QLabel has no double-click signal, so the form catches the event in eventFilter.
  image1_->installEventFilter(this);
  scrollBox1_->setWidget(image1_);
  scrollBox1_->setFixedHeight(kDesignScrollBoxHeight);

  panel3_ = new QFrame(this);
  notFoundLabel_ = new QLabel(panel3_);
  notFoundLabel_->setAutoFillBackground(true);
  QPalette red = notFoundLabel_->palette();
  red.setColor(QPalette::Window, Qt::red);
  notFoundLabel_->setPalette(red);
  notFoundLabel_->hide();
  listBox1_ = new QListWidget(panel3_);
  listBox1_->setFrameShape(QFrame::NoFrame);
  listBox1_->setUniformItemSizes(true);
  listBox1_->setItemDelegate(new TResultRowDelegate(view_, listBox1_));
  memo1_ = new QPlainTextEdit(panel3_);
  memo1_->setReadOnly(true);
  memo1_->setFrameShape(QFrame::NoFrame);
  memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Mouse events of a text edit arrive at its viewport, so a filter on memo1_ itself would not see
  // the clicks.
  memo1_->viewport()->installEventFilter(this);
  auto* middle = new QVBoxLayout(panel3_);
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(0);
  middle->addWidget(notFoundLabel_, 0, Qt::AlignLeft | Qt::AlignTop);
  middle->addWidget(listBox1_);
  middle->addWidget(memo1_);

  panel1_ = new QFrame(this);
  panel1_->setFixedHeight(kButtonPanelHeight);
  sourceButton_ = new QPushButton(panel1_);
  switchButton_ = new QPushButton(panel1_);
  auto* buttons = new QHBoxLayout(panel1_);
  buttons->setContentsMargins(8, 4, 8, 4);
  buttons->addWidget(sourceButton_);
  buttons->addWidget(switchButton_);
  buttons->addStretch(1);

  notes_ = new TFontNotesPane(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(scrollBox1_);
  layout->addWidget(panel3_, 1);
  layout->addWidget(notes_);
  layout->addWidget(panel1_);

  connect(switchButton_, &QPushButton::clicked, this, &TResultFrm::SwitchButtonClick);
  connect(sourceButton_, &QPushButton::clicked, this, &TResultFrm::SourceButtonClick);
  connect(listBox1_, &QListWidget::itemDoubleClicked, this, [this] { SourceButtonClick(); });
  // BuildLists also sets the current row, while listShown_ is still false. The test ignores that
  // signal; otherwise picture and notes would be loaded before the form's state is settled.
  connect(listBox1_, &QListWidget::currentRowChanged, this, [this] {
    if (!listShown_) return;
    ShowSelectedPicture();
    ShowNotes();
  });

  // Creation.
  setWindowTitle(Text(text::kResultTitle));
  // Must precede BuildLists, which replaces the width in the not-found state. The height is
  // corrected further down.
  clientSize_ = QSize(kDesignClientWidth, kDesignClientHeight);
  BuildLists();
  ShowSelectedPicture();
  ShowNotes();
  switchButton_->setText(Text(text::kSimilarFontsButton));
  sourceButton_->setText(Text(text::kTypeFoundryButton));
  // Swaps the design height of the picture strip for its real one: 280 - 180 leaves 100 for the
  // rest, and 100 + 205 gives a client height of 305.
  clientSize_.setHeight(std::abs(clientSize_.height() - kDesignScrollBoxHeight) + kScrollBoxHeight);
  // The notes come on top of the laid-out window, so the result keeps its room.
  if (notes_->HasLines()) clientSize_.rheight() += notes_->sizeHint().height();
  scrollBox1_->setFixedHeight(kScrollBoxHeight);
  resize(clientSize_);
  ChooseActiveControl();
}

TResultFrm::~TResultFrm() {
  // Cleared only while it still points here, so a form that has registered itself since keeps its
  // entry.
  if (App().resultWindow == this) App().resultWindow = nullptr;
}

// Settles which state the form starts in. With a list, the rows are prepared but stay hidden
// behind the result view. Without one there is nothing to switch to, and the colour of entry 0
// tells a plain result from a failed search.
void TResultFrm::BuildLists() {
  FillResultView();
  listBox1_->hide();
  listShown_ = false;
  if (!view_.HasList()) {
    switchButton_->hide();
    // Red on the first entry is the sign for not found. notFound_ then keeps ShowSelectedPicture
    // and ShowNotes from presenting entry 0 as a result.
    if (view_.EntryColour(0) == kRed) {
      notFound_ = true;
      scrollBox1_->hide();
      image1_->hide();
      panel1_->hide();
      memo1_->hide();
      notFoundLabel_->setText(Text(text::kNoMatchingTypeface));
      panel3_->setAutoFillBackground(true);
      QPalette red = panel3_->palette();
      red.setColor(QPalette::Window, Qt::red);
      panel3_->setPalette(red);
      panel3_->layout()->setContentsMargins(kNotFoundMargin, kNotFoundMargin, kNotFoundMargin,
                                            kNotFoundMargin);
      notFoundLabel_->show();
      // The window shrinks to the message with a margin on both sides: a label 200 wide gives 200
      // + 2 * 8 = 216.
      clientSize_.setWidth(notFoundLabel_->sizeHint().width() + 2 * kNotFoundMargin);
    }
  } else {
    for (int i = 0; i < view_.ListCount(); ++i) listBox1_->addItem(QString());
    listBox1_->setCurrentRow(view_.InitialListIndex());
  }
  FillResultView();
}

// Entry 0 gives the background colour, which MemoBackground later reads back from the palette.
void TResultFrm::FillResultView() {
  memo1_->clear();
  QPalette pal = memo1_->palette();
  pal.setColor(QPalette::Base, ToQColor(view_.EntryColour(0)));
  memo1_->setPalette(pal);
  QStringList lines;
  for (const std::string& line : view_.MemoLines(App().database, TextTable::Builtin()))
    lines << QString::fromStdString(line);
  memo1_->setPlainText(lines.join(QLatin1Char('\n')));
}

// Collects font numbers, not entry indexes. When not found, or when the list has no selection, the
// vector stays empty and is still passed on, so that notes for an earlier selection do not remain.
void TResultFrm::ShowNotes() {
  std::vector<std::int32_t> shown;
  if (listShown_) {
    if (const int i = SelectedEntry(); i >= 0) shown.push_back(view_.Entry(i).Font);
  } else if (!notFound_) {
    for (const int i : view_.TiedEntries()) shown.push_back(view_.Entry(i).Font);
  }
  notes_->SetLines(FontNoteLines(App().database, twins_, sources_, shown, TextTable::Builtin()));
}

QColor TResultFrm::MemoBackground() const { return memo1_->palette().color(QPalette::Base); }

int TResultFrm::SelectedEntry() const {
  if (listShown_) return listBox1_->currentRow();
  return 0;
}

void TResultFrm::ShowSelectedPicture() {
  // Emptied before any of the early returns, so an entry without a picture file shows a blank
  // strip and not the previous font's picture. A missing file is no error here.
  image1_->clear();
  image1_->resize(0, 0);
  const int i = SelectedEntry();
  if (i < 0 || notFound_) return;
  const TFontEntry entry = ReadFontEntryOrEmpty(App().database, view_.Entry(i).Font);
  const std::string path = App().database.PictureFileName(entry);
  if (path.empty() || !FileExists(path)) return;
  Guarded(this, [&] {
    const QImage image = PictureToQImage(zor::LoadPicture(path));
    // Reached only after loading and conversion have both succeeded. The resize that follows is
    // needed because the scroll area does not size its widget.
    image1_->setPixmap(QPixmap::fromImage(image));
    image1_->resize(image.size());
  });
}

void TResultFrm::SwitchButtonClick() {
  if (!view_.HasList()) return;
  if (listShown_) {
    listBox1_->hide();
    memo1_->show();
    listShown_ = false;
    setWindowTitle(Text(text::kResultTitle));
    switchButton_->setText(Text(text::kSimilarFontsButton));
  } else {
    listBox1_->show();
    memo1_->hide();
    listShown_ = true;
    // listShown_ is already true here, so a change of row passes the test in the currentRowChanged
    // handler. Each return to the list starts at the initial row, not at the one last selected.
    listBox1_->setCurrentRow(view_.InitialListIndex());
    switchButton_->setText(Text(text::kResultButton));
    setWindowTitle(Text(text::kSimilarFontsTitle));
  }
  // Needed even after setCurrentRow: that sends no signal when the row stays the same, yet the
  // selected entry may have changed with the view.
  ShowSelectedPicture();
  ShowNotes();
  ChooseActiveControl();
}

// Uses isHidden, not isVisible, because the constructor asks before the form is shown, when no
// child is visible yet. With a list the answer is the list or the switch button; without one it is
// the source button, and in the not-found state, where the panel is hidden, nothing.
QWidget* TResultFrm::ActiveControl() const {
  if (view_.HasList()) return listShown_ ? static_cast<QWidget*>(listBox1_) : switchButton_;
  if (!panel1_->isHidden()) return sourceButton_->isHidden() ? nullptr : sourceButton_;
  return nullptr;
}

// With no control to choose, the form takes the focus itself.
void TResultFrm::ChooseActiveControl() {
  if (QWidget* w = ActiveControl()) w->setFocus();
  else setFocus();
}

// Also serves a double click on a row, which has made that row current by then. In the result view
// it acts on entry 0, even when several fonts are tied.
void TResultFrm::SourceButtonClick() {
  const int i = SelectedEntry();
  if (i < 0) return;
  const TFontEntry entry = ReadFontEntryOrEmpty(App().database, view_.Entry(i).Font);
  Guarded(this, [&] { ShowFoundryPicture(entry.Code); });
}

void TResultFrm::Image1DblClick() {
  const int i = SelectedEntry();
  if (i < 0) return;
  const TFontEntry entry = ReadFontEntryOrEmpty(App().database, view_.Entry(i).Font);
  Guarded(this, [&] { ShowFontPicture(entry); });
}

bool TResultFrm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == image1_ && e->type() == QEvent::MouseButtonDblClick) {
    Image1DblClick();
    return true;
  }
  // image1_ gets its filter before memo1_ is created, so events can pass through here while memo1_
  // is still null.
  if (memo1_ && watched == memo1_->viewport() && e->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    // A left click on the result text acts like the switch button. Without a list the call does
    // nothing, but the release is still consumed.
    SwitchButtonClick();
    return true;
  }
  return QWidget::eventFilter(watched, e);
}

}  // namespace zor
