/*
 * Holds the one TZorApp the windows share, built on the first call.
 */
#include "gui/app/zor_app.h"

namespace zor {

TZorApp& App() {
  static TZorApp app;
  return app;
}

}  // namespace zor
