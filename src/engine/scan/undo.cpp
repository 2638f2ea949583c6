#include "engine/app/text_numbers.h"
#include "engine/scan/undo.h"

#include <utility>

#include "engine/app/text_table.h"

namespace zor {
TUndoHandler::TUndoHandler(IUndoMenu* menu) : menu_(menu) {}

TUndoHandler::~TUndoHandler() {
  saved_ = Picture();
  kind_ = ukNone;
  hasSaved_ = false;
  undone_ = false;
  UpdateMenu();
}

void TUndoHandler::SaveState(std::uint8_t kind, const Picture& current) {
  saved_ = Picture();
  hasSaved_ = false;
  undone_ = false;
  kind_ = kind;
  try {
    // Built aside and moved in, so a failed copy cannot leave a half-assigned
    // bitmap behind.
    Picture copy(current);
    saved_ = std::move(copy);
    hasSaved_ = true;
  } catch (...) {
    UpdateMenu();
    throw;
  }
  UpdateMenu();
}

void TUndoHandler::Exchange(Picture& current) {
  if (!hasSaved_) return;
  // Swapping moves the pixel buffers only: it cannot fail, so the caption
  // always matches the picture.
  std::swap(current, saved_);
  undone_ = !undone_;
  UpdateMenu();
}

std::string TUndoHandler::Caption() const {
  std::string caption = LoadText(undone_ ? text::kRedo : text::kUndo) + " ";
  if (kind_ != ukNone) caption += LoadText(text::kRedo + kind_);
  return caption;
}

void TUndoHandler::UpdateMenu() {
  if (!menu_) return;
  menu_->SetCaption(Caption());
  menu_->SetEnabled(Enabled());
}

void BeginUndoable(std::unique_ptr<TUndoHandler>& handler, std::uint8_t kind,
                   const Picture& current, IUndoMenu* menu) {
  handler.reset();
  if (kind == ukNone) return;
  handler = std::make_unique<TUndoHandler>(menu);
  handler->SaveState(kind, current);
}

}  // namespace zor
