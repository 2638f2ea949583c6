#include "gui/recognition/palette_resources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE names a function in the global namespace.
static void InitPaletteQrc() { Q_INIT_RESOURCE(palette); }

namespace zor {

void InitPaletteResources() {
  static const bool done = (InitPaletteQrc(), true);
  (void)done;
}

}  // namespace zor
