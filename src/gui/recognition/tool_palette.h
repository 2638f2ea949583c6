#pragma once
#include <QColor>
#include <QWidget>

#include "engine/recognition/palette_layout.h"
#include "engine/recognition/ui_hooks.h"

class QLabel;
class QPushButton;

namespace zor {

class TToolGrid;
class TCharGrid;

// The floating tool palette: chooses the scan window's selection tool, shows
// the 62 characters with their slot states and match colours, and starts the
// recognition run. Created once at start-up; lives until the program ends.
class TFrmTools : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kToolCount = 6;

  explicit TFrmTools(QWidget* parent = nullptr);
  ~TFrmTools() override;

  // Tools
  void SelectTool(int t);                  // a disabled tool selects tool 0
  void EnableTools(int mask, bool value);  // bit (1 << t) per tool
  int CurrentTool() const { return tools_.Current(); }
  bool ToolEnabled(int t) const;
  bool ToolSelected(int t) const;

  // Characters
  int SelectedEntry() const { return selectedEntry_; }
  void ToggleCharacter(int ch);  // ch < 0 does nothing
  void CharKeyPress(char key);   // keys outside the character set do nothing

  // Colours a character cell shows now (what the user sees; for tests too).
  QColor CellBackground(int ch) const;
  QColor CellLetterColour(int ch) const;

  // What the recognition's events show here.
  void SetResultEnabled(bool enabled);
  void RepaintCharCells();
  void SelectConclusionEntry(int index);
  void SetEnabled(bool enabled);

  bool ResultEnabled() const;
  QPushButton* ResultButton() const { return resultButton_; }
  TToolGrid* BtnGrid() const { return btnGrid_; }
  TCharGrid* CharGrid() const { return charGrid_; }

 public slots:
  void ResultButtonClick();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void FormResize();

  void ToolPressed(int t);
  void CharCellPressed(int cell);
  void CellColoursOf(int ch, QColor& background, QColor& letter) const;
  bool HandleKey(QKeyEvent* e);  // true when the key was taken

  TToolStates tools_;
  int selectedEntry_ = -1;

  TToolGrid* btnGrid_ = nullptr;
  QLabel* label2_ = nullptr;
  TCharGrid* charGrid_ = nullptr;
  QPushButton* resultButton_ = nullptr;
};

}  // namespace zor
