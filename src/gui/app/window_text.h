#pragma once
#include <QString>

#include "engine/app/text_table.h"

namespace zor {

// Text number n of the built-in text table, for a window's labels.
inline QString Text(int n) { return QString::fromStdString(LoadText(n)); }

}  // namespace zor
