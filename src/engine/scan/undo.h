#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/picture.h"

namespace zor {

// The Edit/Undo item of the main window, as the undo step drives it.
class IUndoMenu {
 public:
  virtual ~IUndoMenu() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetEnabled(bool enabled) = 0;
};

// What an undo step undoes; the value also picks its name, text 1101 + kind.
enum TUndoKind : std::uint8_t {
  ukNone = 0,
  ukErasure = 1,
  ukFilter = 2,
  ukTurn = 3,
  ukBlackAndWhite = 4,
  ukStraighten = 5,
};

// The scan window's one undo step for the operations that change pixels
// (erasing, filtering, turning): the picture from the other side of the
// operation, exchanged with the current one by Edit/Undo and back by the same
// item, then captioned as redo.
//
// The step holds one picture and Exchange swaps it with the window's, so an
// undo costs neither a copy nor extra memory. The menu (may be null) is told
// the caption and enabling after every change and at destruction, when it
// reads text 1100 and a blank and is disabled.
class TUndoHandler {
 public:
  explicit TUndoHandler(IUndoMenu* menu = nullptr);
  ~TUndoHandler();
  TUndoHandler(const TUndoHandler&) = delete;
  TUndoHandler& operator=(const TUndoHandler&) = delete;

  // Keeps a copy of current as the picture from before an operation of the
  // kind; Undone becomes false. If the copy fails (std::bad_alloc, passed
  // on), the step holds nothing and the item is disabled.
  void SaveState(std::uint8_t kind, const Picture& current);
  // Swaps current with the saved picture and toggles Undone; nothing without
  // a saved picture. The window then shows the picture from the origin and
  // fits itself to its size, which a turn changes.
  void Exchange(Picture& current);
  // Tells the menu Caption() and Enabled().
  void UpdateMenu();

  // Text 1100 and a blank ("&Undo "), or text 1101 and a blank once undone,
  // followed by the name of the kind unless it is 0.
  std::string Caption() const;
  bool Enabled() const { return hasSaved_ || undone_; }

  std::uint8_t Kind() const { return kind_; }
  bool HasSaved() const { return hasSaved_; }
  bool Undone() const { return undone_; }
  // The other picture, or nullptr when none is held.
  const Picture* Saved() const { return hasSaved_ ? &saved_ : nullptr; }

 private:
  IUndoMenu* menu_;
  Picture saved_;
  std::uint8_t kind_ = ukNone;
  bool hasSaved_ = false;
  bool undone_ = false;
};

// The scan window's undo operations, for the window that holds the step in
// a std::unique_ptr<TUndoHandler> (its UndoHandler field):
//
// BeginUndoable(kind): frees the current step (the item reads "&Undo " and
// is disabled); for kind != 0 a new step saves a copy of the picture. The
// eraser press, the filter click (either button) and the turn task call it
// before they change anything.
//
// UndoRedo (Edit/Undo while the scan window is active): nothing without a
// step; otherwise the selection is emptied first, then Exchange, then the
// picture control is repainted and the window refits to the picture.
//
// The step is dropped (handler.reset()) when a file is opened or a picture
// pasted into the window, when a turn is aborted, and with the window.
// Selections neither create nor drop it.
void BeginUndoable(std::unique_ptr<TUndoHandler>& handler, std::uint8_t kind,
                   const Picture& current, IUndoMenu* menu);

}  // namespace zor
