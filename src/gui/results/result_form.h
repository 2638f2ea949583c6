#pragma once
#include <memory>

#include <QWidget>

#include "engine/database/font_sources.h"
#include "engine/database/twin_groups.h"
#include "engine/results/result_view.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QFrame;

namespace zor {

class TFontNotesPane;

// The outcome of a search: the best font or fonts under their similarity
// (the result view), the colour-coded list of similar fonts, or the
// not-found view; the picture of the selected font above, and below the
// notes the database keeps on the fonts shown (twins, sources, licences),
// for the tied fonts in the result view and the selected one in the list.
// Reads the catalogue, font pictures and side files of the data directory.
// At most one exists; App().resultWindow points to it.
class TResultFrm : public QWidget {
  Q_OBJECT
 public:
  TResultFrm(const TConclusion& conclusion, const TThresholds& thresholds,
             QWidget* parent = nullptr);
  ~TResultFrm() override;

  const TResultView& View() const { return view_; }
  // The list's selected row while the list view shows, else entry 0; -1 when
  // the list has no selection.
  int SelectedEntry() const;
  bool ListViewShown() const { return listShown_; }
  bool NotFoundShown() const { return notFound_; }
  // The control that gets the focus, nullptr for none.
  QWidget* ActiveControl() const;
  void ChooseActiveControl();

  void SwitchButtonClick();
  void SourceButtonClick();
  void Image1DblClick();

  QPlainTextEdit* Memo() const { return memo1_; }
  QListWidget* ListBox() const { return listBox1_; }
  QPushButton* SwitchButton() const { return switchButton_; }
  QPushButton* SourceButton() const { return sourceButton_; }
  QLabel* NotFoundLabel() const { return notFoundLabel_; }
  QLabel* ImageLabel() const { return image1_; }
  QScrollArea* ScrollBox() const { return scrollBox1_; }
  QFrame* ButtonPanel() const { return panel1_; }
  TFontNotesPane* NotesPane() const { return notes_; }
  QColor MemoBackground() const;

  QSize sizeHint() const override { return clientSize_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void BuildLists();
  void FillResultView();
  void ShowSelectedPicture();
  void ShowNotes();

  TResultView view_;
  TTwinGroups twins_;
  TFontSources sources_;
  bool listShown_ = false;
  bool notFound_ = false;
  QSize clientSize_;

  QScrollArea* scrollBox1_ = nullptr;
  QLabel* image1_ = nullptr;
  QFrame* panel3_ = nullptr;
  QLabel* notFoundLabel_ = nullptr;
  QListWidget* listBox1_ = nullptr;
  QPlainTextEdit* memo1_ = nullptr;
  QFrame* panel1_ = nullptr;
  QPushButton* sourceButton_ = nullptr;
  QPushButton* switchButton_ = nullptr;
  TFontNotesPane* notes_ = nullptr;
};

}  // namespace zor
