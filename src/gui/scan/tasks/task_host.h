#pragma once
#include <cstdint>
#include <optional>

#include "engine/core/picture.h"
#include "engine/scan/region.h"
#include "engine/scan/selection.h"

class QScrollArea;
class QWidget;

namespace zor {

class TPelPic;

// What a tool task may do to the window it works on; the scan window is
// the one host. Tasks know nothing else of it.
class TTaskHost {
 public:
  virtual ~TTaskHost() = default;
  virtual TPelPic* image() const = 0;
  virtual QScrollArea* ScrollBox() const = 0;
  virtual const Picture& picture() const = 0;
  // The visible size of the window, for scrolling at its edges.
  virtual int ViewWidth() const = 0;
  virtual int ViewHeight() const = 0;
  // The parent of a task's dialogs.
  virtual QWidget* DialogParent() = 0;

  virtual void ClearSelection() = 0;
  // Combines a copy of region (none for nullptr) into the selection.
  virtual void CombineSelection(const TRegion* region, TSelectCombine combine) = 0;
  virtual void CutMarkedCharacter() = 0;
  // The ink 4-connected to (x, y), or none; see the scan window.
  virtual std::optional<TRegion> WandRegion(int x, int y) = 0;

  virtual void BeginUndoable(std::uint8_t kind) = 0;
  virtual void SetModified(bool value) = 0;
  virtual void RefreshView() = 0;
  virtual void UpdateMonochromeTools() = 0;
};

}  // namespace zor
