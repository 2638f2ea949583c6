#pragma once
#include <string>
#include <vector>

#include <QFrame>
#include <QStringList>

class QLabel;
class QPlainTextEdit;

namespace zor {

// What the database keeps beside the catalogue about the fonts a window
// shows (the other names of one design, where to get a font, its licence):
// a caption over a read-only text box. Hidden while it has no lines, so a
// window over a database without those side files looks as it always has.
class TFontNotesPane : public QFrame {
  Q_OBJECT
 public:
  // At most this many lines show at once; more scroll.
  static constexpr int kMaxShownLines = 4;

  explicit TFontNotesPane(QWidget* parent = nullptr);

  // Replaces the lines (UTF-8), showing the pane when there are any and
  // hiding it otherwise.
  void SetLines(const std::vector<std::string>& lines);
  QStringList Lines() const { return lines_; }
  bool HasLines() const { return !lines_.isEmpty(); }

  QLabel* Caption() const { return caption_; }
  QPlainTextEdit* TextBox() const { return text_; }

  // Caption plus a text box of up to kMaxShownLines lines.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 private:
  int TextBoxHeight() const;

  QStringList lines_;
  QLabel* caption_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
};

}  // namespace zor
