#pragma once

namespace zor {

// Registers the palette's icons and glyphs (resources/palette.qrc). The
// windows library is static, so its resources are not registered by
// themselves; every window that reads them calls this first. Idempotent.
void InitPaletteResources();

}  // namespace zor
