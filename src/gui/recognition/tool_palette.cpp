/*
 * Runs the floating palette: it keeps the selected tool, names or forgets characters in the
 * identification session and starts the recognition. Mouse presses arrive through the two grids'
 * signals and key strokes through HandleKey; both ways of choosing a character end in
 * ToggleCharacter. The session and the other windows are reached through App() and may be absent,
 * so they are tested before use. Cell colours are not stored here but worked out on request from
 * the session's finder and the selected conclusion entry.
 */
#include "gui/recognition/tool_palette.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QMdiSubWindow>
#include <QPushButton>

#include <QMdiArea>

#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "engine/core/char_index.h"
#include "gui/app/error_box.h"
#include "gui/app/main_form.h"
#include "gui/app/window_text.h"
#include "gui/app/zor_app.h"
#include "gui/recognition/char_grid.h"
#include "gui/recognition/one_char_form.h"
#include "gui/recognition/tool_grid.h"
#include "gui/results/report_form.h"
#include "gui/results/result_form.h"
#include "gui/scan/scan_form.h"
#include "platform/qt/qt_colour.h"

namespace zor {

namespace {

constexpr int kClientWidth = 105;
constexpr int kClientHeight = 430;

}  // namespace

TFrmTools::TFrmTools(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint) {
  setWindowTitle(Text(text::kToolsTitle));
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);

  // The grid reads tools_ in place, so a change to it needs just an update() of the grid.
  btnGrid_ = new TToolGrid(tools_, this);
  btnGrid_->move(0, 4);
  connect(btnGrid_, &TToolGrid::toolPressed, this, &TFrmTools::ToolPressed);

  label2_ = new QLabel(Text(text::kMarkedCharacters), this);
  label2_->setGeometry(0, 54, 97, 32);
  label2_->setAlignment(Qt::AlignCenter);
  label2_->setWordWrap(true);

  charGrid_ = new TCharGrid(
      [this](int ch, QColor& background, QColor& letter) { CellColoursOf(ch, background, letter); },
      this);
  charGrid_->move(0, 92);
  connect(charGrid_, &TCharGrid::cellPressed, this, &TFrmTools::CharCellPressed);

  resultButton_ = new QPushButton(Text(text::kResultButton), this);
  resultButton_->setGeometry(1, 400, 97, 29);
  connect(resultButton_, &QPushButton::clicked, this, &TFrmTools::ResultButtonClick);

  // The palette sees key strokes before its controls.
  for (QWidget* w : {static_cast<QWidget*>(btnGrid_), static_cast<QWidget*>(label2_),
                     static_cast<QWidget*>(charGrid_), static_cast<QWidget*>(resultButton_)})
    w->installEventFilter(this);

  setFixedSize(kClientWidth, kClientHeight);
  move(6, 4);

  selectedEntry_ = -1;
  // These calls touch the tool grid and the result button, so they must follow the creation of the
  // children.
  SelectTool(0);
  SetResultEnabled(false);
  FormResize();
}

TFrmTools::~TFrmTools() {
  // Cleared only while it still points here, so that another palette registered since then stays
  // registered.
  if (App().palette == this) App().palette = nullptr;
}

// ---------------------------------------------------------------- tools

void TFrmTools::SelectTool(int t) {
  tools_.Select(t);
  // Comes after Select, so that the scan window updates its cursor with the new tool already
  // current.
  if (App().currentScan) App().currentScan->UpdateCursor();
  btnGrid_->update();
}

void TFrmTools::EnableTools(int mask, bool value) {
  // A current tool about to be disabled gives way to tool 0 first. With mask 6 and tool 2 current,
  // 6 & (1 << 2) is 4, so the selection moves.
  if (!value && (mask & (1 << tools_.Current())) != 0) SelectTool(0);
  tools_.Enable(mask, value);
  btnGrid_->update();
}

bool TFrmTools::ToolEnabled(int t) const { return tools_.Enabled(t); }
bool TFrmTools::ToolSelected(int t) const { return tools_.Selected(t); }

void TFrmTools::ToolPressed(int t) {
  // The grid reports presses on disabled cells too; they are dropped here, as is a press on the
  // tool already selected.
  if (tools_.Enabled(t) && t != tools_.Current()) SelectTool(t);
}

// ---------------------------------------------------------------- characters

void TFrmTools::ToggleCharacter(int ch) {
  // Also catches the negative index that CharKeyPress passes on for a key outside the character
  // set.
  if (ch < 0 || ch >= kCharCount || !App().session) return;
  TIdentificationSession& session = *App().session;
  Guarded(this, [&] {
    // A named character's cell forgets it; an empty one takes the current one.
    bool done = true;
    // Naming counts as done only when the session answers srDone; otherwise the cell is not
    // repainted. Forgetting always repaints it.
    if (session.Finder().SlotState(ch) == chsEmpty) done = session.Name(ch) == srDone;
    else session.Forget(ch);
    if (done) charGrid_->RepaintCell(CellOfChar(ch));
  });
}

void TFrmTools::CharKeyPress(char key) { ToggleCharacter(CharIndex(key)); }

void TFrmTools::CharCellPressed(int cell) { ToggleCharacter(CellCharIndex(cell)); }

void TFrmTools::CellColoursOf(int ch, QColor& background, QColor& letter) const {
  // Without a session the cells take the colours of the empty state.
  const TCellState state =
      App().session ? CharCellState(App().session->Finder(), ch, selectedEntry_) : csEmpty;
  const TCellColours c = CellColours(state);
  background = ToQColor(c.Background);
  letter = ToQColor(c.Letter);
}

QColor TFrmTools::CellBackground(int ch) const {
  QColor b, l;
  CellColoursOf(ch, b, l);
  return b;
}

QColor TFrmTools::CellLetterColour(int ch) const {
  QColor b, l;
  CellColoursOf(ch, b, l);
  return l;
}

// ---------------------------------------------------------------- recognition events

void TFrmTools::SetResultEnabled(bool enabled) {
  // The button and the main form's menu item are switched together here; disabling one directly
  // would let them disagree.
  resultButton_->setEnabled(enabled);
  if (App().mainForm) App().mainForm->SetResultItemEnabled(enabled);
}

bool TFrmTools::ResultEnabled() const { return resultButton_->isEnabled(); }

void TFrmTools::RepaintCharCells() { charGrid_->update(); }

void TFrmTools::SelectConclusionEntry(int index) {
  // The entry is an input of CellColoursOf, so the whole character grid is repainted and not a
  // single cell. The constructor starts it at -1.
  selectedEntry_ = index;
  charGrid_->update();
}

void TFrmTools::SetEnabled(bool enabled) { setEnabled(enabled); }

// ---------------------------------------------------------------- Result

void TFrmTools::ResultButtonClick() {
  // This is a public slot that other code can call, so the button's enabled state is checked again
  // here.
  if (!App().session || !resultButton_->isEnabled()) return;
  TIdentificationSession& session = *App().session;
  const TPatternFinder& finder = session.Finder();
  if (finder.StoredCharCount() <= 1) {
    TOneCharForm local(this);
    // A dialog registered in App().oneChar takes the place of the local one. Anything but Accepted
    // leaves before the old result window is touched.
    TOneCharForm* ask = App().oneChar ? App().oneChar : &local;
    if (ask->exec() != QDialog::Accepted) return;
  }
  // The previous run's window goes first: it shows a conclusion the run replaces.
  if (TResultFrm* old = App().resultWindow) {
    // Inside the MDI area the frame is deleted and takes the result window, its child, with it; a
    // free-standing window is deleted itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(old->parentWidget())) delete sub;
    else delete old;
  }
  // An error ends the command once reported: no result window then.
  bool ran = false;
  Guarded(this, [&] {
    // If Run throws, the next line is skipped and ran stays false.
    session.Run();
    ran = true;
  });
  // The finder is a reference into the session taken before the run, so it now gives the run's
  // outcome. With no entries, no result window opens and the report is not rebuilt.
  if (!ran || finder.Count() <= 0) return;
  auto* result = new TResultFrm(finder.Conclusion(), finder.Thresholds());
  if (App().mainForm) App().mainForm->AddChild(result);
  else result->show();
  result->ChooseActiveControl();
  // The report window follows the new conclusion when it is open.
  if (auto* report = qobject_cast<TReportForm*>(App().reportWindow)) report->RebuildText();
}

// ---------------------------------------------------------------- events

bool TFrmTools::HandleKey(QKeyEvent* e) {
  // The keypad flag is masked out, but other extra modifiers still count: Ctrl+Alt+F4 does not
  // match here and is then turned away as a chord.
  if (e->key() == Qt::Key_F4 && (e->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
    QCoreApplication::quit();
    return true;
  }
  // Shortcut chords are no character key presses.
  if (e->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) return false;
  const QString text = e->text();
  // Exactly one code unit up to 0xFF is accepted, so the narrowing to char below loses nothing.
  // Keys without text, such as the arrows, stop here.
  if (text.size() != 1 || text.at(0).unicode() > 0xFF) return false;
  const char key = static_cast<char>(text.at(0).unicode());
  if (CharIndex(key) < 0) return false;
  CharKeyPress(key);
  // The key counts as taken even when ToggleCharacter did nothing for want of a session.
  return true;
}

void TFrmTools::keyPressEvent(QKeyEvent* e) {
  if (!HandleKey(e)) QWidget::keyPressEvent(e);
}

bool TFrmTools::eventFilter(QObject* watched, QEvent* e) {
  // Returning true keeps the key from the focused control; false lets the control handle it as
  // usual.
  if (e->type() == QEvent::KeyPress) return HandleKey(static_cast<QKeyEvent*>(e));
  return QWidget::eventFilter(watched, e);
}

void TFrmTools::closeEvent(QCloseEvent* e) {
  // The palette lives as long as the program: closing it from the window
  // system (Alt+F4 on its frame) ends the program, as Alt+F4 in it does.
  if (e->spontaneous()) {
    e->ignore();
    QCoreApplication::quit();
    return;
  }
  // A close() made by the program itself is not spontaneous and takes the ordinary path.
  QWidget::closeEvent(e);
}

void TFrmTools::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  FormResize();
}

void TFrmTools::FormResize() {
  const int w = width();
  // Nothing moves unless the window is wider than the character grid.
  if (w <= charGrid_->width()) return;
  for (QWidget* c : {static_cast<QWidget*>(charGrid_), static_cast<QWidget*>(btnGrid_),
                     static_cast<QWidget*>(resultButton_), static_cast<QWidget*>(label2_)}) {
    // Centres each control sideways and keeps its height position: in a window 105 wide, the 97
    // wide button goes to (105 - 97) / 2 = 4.
    const int left = (w - c->width()) / 2;
    if (left > 0) c->move(left, c->y());
  }
}

}  // namespace zor
