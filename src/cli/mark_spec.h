#pragma once
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace zor::cli {

// "X,Y[+X,Y...]=C": a wand click, Shift-clicks adding to it, and the
// character that names the selection.
struct MarkSpec {
  std::vector<TPoint> clicks;
  char character = ' ';
};
// Throws UsageError for anything else, or a character outside A-Z, a-z, 0-9.
MarkSpec ParseMarkSpec(const std::string& text);

// The words of a tip as one line: its non-blank text lines from first to
// before last of the text table.
std::string TipText(int first, int last);

}  // namespace zor::cli
