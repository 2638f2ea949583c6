#pragma once
#include <string>
#include <vector>

#include <QWidget>

#include "engine/results/report_click.h"

class QPlainTextEdit;
class QPrinter;
class QTextCursor;

namespace zor {

class TFontNotesPane;

// The report of the last search as plain text: every searched character's
// best fonts and the conclusion. A double click on a font title opens the
// font's picture, on a foundry name the foundry's picture. Below it, apart
// from the report's own text, the notes the database keeps on the
// conclusion's fonts (twins, sources, licences), when it keeps any. While it
// exists App().reportWindow points to it.
class TReportForm : public QWidget {
  Q_OBJECT
 public:
  explicit TReportForm(QWidget* parent = nullptr);
  ~TReportForm() override;

  QPlainTextEdit* Memo() const { return memo_; }
  TFontNotesPane* NotesPane() const { return notes_; }
  const TReportClick& LastClick() const { return click_; }

  // Rebuilds the text from the recognition object's score lists and
  // conclusion and the program's two report numbers; the current scan
  // window's caption heads it. The notes follow the same conclusion.
  Q_INVOKABLE void RebuildText();
  // What the caret's line and column point at (a click in the text).
  void Memo1Click();
  // Opens what the last click pointed at. Throws ZorError when a picture
  // file cannot be read.
  void Memo1DblClick();

  // What printing writes: the text's lines, then, when the database keeps
  // notes on the conclusion's fonts, an empty line and the notes.
  std::vector<std::string> PrintedLines() const;
  // Prints every line of PrintedLines at x = 20 in the PrintFont setting's font,
  // starting a new page before a line whose top would be at or below the
  // page height. The job is ended also when drawing fails. Returns the
  // number of pages. Throws ZorError when printing cannot start.
  int PrintReport(QPrinter& printer);
  // The line height that printing uses: the height of "yÄ" in that font.
  static int PrintLineHeight(QPrinter& printer);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // What the text position's line and column point at.
  void ClickAt(const QTextCursor& at);

  QPlainTextEdit* memo_ = nullptr;
  TFontNotesPane* notes_ = nullptr;
  std::vector<std::string> noteBlock_;  // empty line first, as printed
  TReportClick click_;
  int clickLineOffset_ = 0;  // where the clicked line starts in the text
};

}  // namespace zor
