#pragma once
#include <string>

#include "engine/scan/undo.h"

namespace zor {

// The main window's Edit/Undo item as the scan window's undo step drives
// it: the caption is kept until the enabling arrives, then both are set.
class TUndoMenuItem : public IUndoMenu {
 public:
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  void SetEnabled(bool enabled) override;

 private:
  std::string caption_;
};

}  // namespace zor
