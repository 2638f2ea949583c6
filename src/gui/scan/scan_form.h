#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include <QString>
#include <QWidget>

#include "engine/core/mono_bitmap.h"
#include "engine/core/picture.h"
#include "engine/scan/region.h"
#include "engine/scan/selection.h"
#include "engine/scan/undo.h"
#include "gui/scan/tasks/task_host.h"
#include "gui/scan/undo_menu.h"

class QScrollArea;

namespace zor {

class TMouseTask;
class TPelPic;

// The scan window: one page in a picture control inside a scroll area. It
// opens, saves and pastes the picture, routes the mouse to the task of the
// palette's current tool and turns every change of the selection into the
// current character (App().marked).
//
// Creating one starts a new recognition run (all character slots emptied)
// and makes it the current scan window; destroying it clears that.
// Operations that fail throw ZorError (load, save); mouse and key handlers
// show errors in the standard error box instead.
class TScanForm : public QWidget, public TTaskHost {
  Q_OBJECT
 public:
  // Picture file names are cut to this many characters.
  static constexpr int kMaxFileNameLength = 79;

  explicit TScanForm(QWidget* parent = nullptr);
  ~TScanForm() override;

  // Loads a picture file (cut to 79 characters); ZorError leaves the window
  // as it was.
  void OpenPicture(const QString& name);
  // Writes the picture as a Windows bitmap in its own depth.
  void SavePicture(const QString& name);
  QString ScanFileName() const;
  bool Modified() const { return modified_; }
  // The editing tools mark the picture changed.
  void SetModified(bool value) override { modified_ = value; }
  // Does nothing unless the clipboard holds an image.
  void PasteFromClipboard();
  // Edit menu: a grey or colour picture becomes black and white by the
  // brightness of its pixels (the threshold chosen from the page); then
  // the page's lines of text made horizontal with the turn. Each is one
  // undo step; the turn can be aborted in its progress window.
  void MakeBlackAndWhite();
  void Straighten();
  // Edit menu: finds the glyphs of a black-and-white page (of the
  // selection, when there is one) and names those the text reader reads
  // with confidence, one per character, in slots still empty. Throws
  // ZorError when the reader cannot read or reads nothing.
  void FindCharacters();
  void ShowCharacterBitmap(const MonoBitmap& b);

  void UpdateCursor();
  void UpdateMonochromeTools() override;
  void FitWindowToPicture();
  void RefreshView() override;
  void ClearSelection() override;
  // Combines a copy of region (none for nullptr) into the selection; the
  // caller keeps its region.
  void CombineSelection(const TRegion* region, TSelectCombine combine) override;
  void CutMarkedCharacter() override;
  // The ink 4-connected to (x, y), or none when that pixel is not black. A
  // colour picture is first made monochrome, keyed on the clicked colour.
  std::optional<TRegion> WandRegion(int x, int y) override;

  // The one undo step of the pixel-changing tools: BeginUndoable(kind)
  // replaces it by a copy of the picture (kind 0: none); UndoRedo empties
  // the selection and exchanges the pictures. Opening, pasting and the
  // window's end drop it.
  void BeginUndoable(std::uint8_t kind) override;
  void UndoRedo();
  const TUndoHandler* UndoHandler() const { return undoHandler_.get(); }

  const Picture& picture() const override;
  TPelPic* image() const override { return image_; }
  QScrollArea* ScrollBox() const override { return scrollBox_; }
  int ViewWidth() const override { return width(); }
  int ViewHeight() const override { return height(); }
  QWidget* DialogParent() override { return this; }

  // The task receiving the mouse, or nullptr. While there is one the
  // palette is disabled.
  TMouseTask* Task() const { return task_.get(); }

  // The three mouse events of the picture, in picture coordinates.
  void ImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void ImageMouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void ImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

  // Key presses go to the palette, a character as its Latin-1 byte;
  // characters outside Latin-1 are ignored.
  void FormKeyPress(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  bool event(QEvent* e) override;

 private:
  QWidget* OuterWindow();
  std::unique_ptr<TMouseTask> CreateTask(int tool);
  // Ends the task (when there is one) and enables the palette again.
  void EndTask();
  // Ends the task once its operation is over.
  void EndFinishedTask();

  QScrollArea* scrollBox_ = nullptr;
  TPelPic* image_ = nullptr;
  std::unique_ptr<TMouseTask> task_;
  TUndoMenuItem undoMenu_;       // declared before the step, which tells it at its end
  std::unique_ptr<TUndoHandler> undoHandler_;
  bool modified_ = false;
  bool placed_ = false;
  bool fitWanted_ = false;
};

}  // namespace zor
