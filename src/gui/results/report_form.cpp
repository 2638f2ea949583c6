/*
 * Shows the search report as selectable plain text with the font notes below it, and prints both.
 * RebuildText reads the session, the limits and the database from App() afresh each time and drops
 * the remembered click, whose offset belongs to the old text. Releasing the left button stores
 * what lies under the pointer in click_; a double click, which follows such a release, selects
 * that stored range and opens the matching picture. Printing reads the lines back from the text
 * box and adds the stored note block.
 */
#include "gui/results/report_form.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <optional>

#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "engine/core/errors.h"
#include "engine/results/report_text.h"
#include "gui/app/error_box.h"
#include "gui/app/settings.h"
#include "gui/app/window_text.h"
#include "gui/app/zor_app.h"
#include "gui/database/picture_windows.h"
#include "gui/results/font_notes_pane.h"
#include "gui/scan/scan_form.h"

namespace zor {

namespace {

constexpr int kPrintLeft = 20;
constexpr const char* kPrintFontKey = "PrintFont";
constexpr const char* kDefaultPrintFont = "Helvetica";

// The engine counts characters (code points), the text box UTF-16 units.
int UnitsToChars(const QString& s, int units) {
  // A character outside the basic plane takes two units: in a text of one letter, one such
  // character and another letter, 3 units make 2 characters.
  return static_cast<int>(s.left(units).toUcs4().size());
}
// The inverse of UnitsToChars: 2 characters of that same text give 1 + 2 = 3 units. A count past
// the end stops at the length of the string.
int CharsToUnits(const QString& s, int chars) {
  int units = 0;
  for (int k = 0; k < chars && units < s.size(); ++k)
    units += (s.at(units).isHighSurrogate() && units + 1 < s.size()) ? 2 : 1;
  return units;
}

// A painter on the printer starts with the default font: its size stays.
QFont PrintFont() {
  QFont font;
  font.setFamily(QString::fromStdString(ReadSetting(kPrintFontKey, kDefaultPrintFont)));
  return font;
}

}  // namespace

TReportForm::TReportForm(QWidget* parent) : QWidget(parent) {
  App().reportWindow = this;
  setWindowTitle(Text(text::kReportTitle));
  resize(263, 160);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->setReadOnly(true);
  memo_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  memo_->setFrameShape(QFrame::NoFrame);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Mouse events of the text box go to its viewport, so the filter sits there and not on the box.
  memo_->viewport()->installEventFilter(this);
  notes_ = new TFontNotesPane(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(memo_, 1);
  layout->addWidget(notes_);
  // Needs both memo_ and notes_ in place, and it decides whether the pane has lines, which the
  // resize below asks.
  RebuildText();
  // The notes come on top of the window's usual size, so the report keeps its room.
  if (notes_->HasLines()) resize(width(), height() + notes_->sizeHint().height());
}

TReportForm::~TReportForm() {
  // Another report window may have registered itself since; its pointer is left alone.
  if (App().reportWindow == this) App().reportWindow = nullptr;
}

void TReportForm::RebuildText() {
  memo_->hide();
  memo_->clear();
  // Stays without a value when no scan window is current, and is passed on that way.
  std::optional<std::string> header;
  if (TScanForm* scan = App().currentScan) header = scan->windowTitle().toStdString();
  TReportConclusion conclusion;
  TScoreTable scores{};
  // Without a session the report is built from these emptied lists and a default conclusion.
  for (auto& list : scores) list.fill(TScoreEntry{});
  if (const TIdentificationSession* session = App().session.get()) {
    scores = session->Finder().ScoreTable();
    conclusion = session->ReportConclusion();
  }
  // The same limits go to the report and to the notes, so both are cut by the same numbers.
  const TReportLimits limits{App().numHitsPerChar, App().numConclusion};
  const std::vector<std::string> lines =
      BuildReportText(header, scores, conclusion, limits, App().database, TextTable::Builtin());
  QStringList text;
  for (const std::string& l : lines) text << QString::fromStdString(l);
  memo_->setPlainText(text.join(QLatin1Char('\n')));
  // A double click before the next single click then finds mode 0 and opens nothing.
  click_ = {};
  memo_->show();
  // Kept whole, with its leading empty line, because PrintedLines needs that line as a separator.
  noteBlock_ = ReportNoteLines(conclusion, limits, App().database, TTwinGroups::Load(App().database),
                               TFontSources::Load(App().database), TextTable::Builtin());
  // The pane has a caption of its own in place of the block's empty line.
  notes_->SetLines(noteBlock_.empty() ? noteBlock_
                                      : std::vector<std::string>(noteBlock_.begin() + 1, noteBlock_.end()));
}

std::vector<std::string> TReportForm::PrintedLines() const {
  std::vector<std::string> lines;
  // The text was joined with line feeds, so each report line is one block of the document.
  for (QTextBlock b = memo_->document()->begin(); b.isValid(); b = b.next()) lines.push_back(b.text().toStdString());
  lines.insert(lines.end(), noteBlock_.begin(), noteBlock_.end());
  return lines;
}

void TReportForm::Memo1Click() { ClickAt(memo_->textCursor()); }

void TReportForm::ClickAt(const QTextCursor& caret) {
  click_ = {};
  const QTextBlock block = caret.block();
  const QString line = block.text();
  // Remembered as a position in the whole document, so that Memo1DblClick can find the line again
  // and count from its start.
  clickLineOffset_ = block.position();
  click_ = ReportClickAt(line.toStdString(), UnitsToChars(line, caret.positionInBlock()));
}

void TReportForm::Memo1DblClick() {
  if (click_.Mode == 0) return;
  const QString line = memo_->document()->findBlock(clickLineOffset_).text();
  // Both ends are converted from the line's start, so two-unit characters before or inside the
  // range are counted. With none, an offset of 40, start 3 and length 5 select 43 to 48.
  const int from = CharsToUnits(line, click_.SelStart);
  const int to = CharsToUnits(line, click_.SelStart + click_.SelLength);
  QTextCursor range(memo_->document());
  range.setPosition(clickLineOffset_ + from);
  range.setPosition(clickLineOffset_ + to, QTextCursor::KeepAnchor);
  memo_->setTextCursor(range);
  const std::string selected = range.selectedText().toStdString();
  // Mode 2 needs just the foundry code. The other modes look the font up by the selected text as
  // well, and a font not found opens nothing.
  if (click_.Mode == 2) {
    ShowFoundryPicture(click_.FoundryCode);
    return;
  }
  if (const std::optional<TFontEntry> entry =
          FindReportFont(App().database, selected, click_.FoundryCode))
    ShowFontPicture(*entry);
}

// Clicks are taken when the button goes up, at the text under the pointer:
// a press on selected text (after Ctrl+A, say) does not move the caret, as
// it may start a drag.
bool TReportForm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == memo_->viewport()) {
    if (e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      // The release is not swallowed: the call at the end passes it on, so the text box can finish
      // its own selection.
      ClickAt(memo_->cursorForPosition(static_cast<QMouseEvent*>(e)->position().toPoint()));
    } else if (e->type() == QEvent::MouseButtonDblClick &&
               static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      // The text box selects its word first; then the remembered range replaces it.
      memo_->viewport()->removeEventFilter(this);
      // sendEvent returns once the text box has handled the event. The filter is off meanwhile, or
      // the same event would come back into this branch.
      QCoreApplication::sendEvent(watched, e);
      memo_->viewport()->installEventFilter(this);
      // Reading a picture can throw, and an exception must not travel through Qt's event delivery.
      Guarded(this, [&] { Memo1DblClick(); });
      // The text box has had the event already; true stops a second delivery.
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

int TReportForm::PrintLineHeight(QPrinter& printer) {
  // Measured against the printer, so the height is in the printer's units and not the screen's.
  return QFontMetrics(PrintFont(), &printer).size(Qt::TextSingleLine, QStringLiteral("yÄ")).height();
}

int TReportForm::PrintReport(QPrinter& printer) {
  QPainter painter;
  if (!painter.begin(&printer))
    throw ZorError("Cannot print: the printer or the output file \"" +
                   printer.outputFileName().toStdString() + "\" cannot be opened");
  // Declared after the painter and so destroyed before it: the job ends on return and also when
  // newPage fails and throws.
  struct EndJob {
    QPainter& p;
    ~EndJob() { p.end(); }
  } endJob{painter};
  painter.setFont(PrintFont());
  const QFontMetrics metrics(painter.font(), &printer);
  const int lineHeight = PrintLineHeight(printer);
  const int pageHeight = painter.device()->height();
  // Starting the job opens the first page, so even a report without lines counts one.
  int pages = 1;
  int y = 0;
  for (const std::string& line : PrintedLines()) {
    // Tested before drawing, so no empty page follows the last line. With a page height of 100 and
    // lines of 30, tops at 0, 30, 60 and 90 fit and the fifth line starts a new page.
    if (y >= pageHeight) {
      if (!printer.newPage()) throw ZorError("Cannot print: the printer refused a new page");
      ++pages;
      y = 0;
    }
    // Drawn from the line's top, as text at a top-left origin.
    painter.drawText(kPrintLeft, y + metrics.ascent(), QString::fromStdString(line));
    y += lineHeight;
  }
  return pages;
}

}  // namespace zor
