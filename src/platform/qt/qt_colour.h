#pragma once
#include <QColor>

#include "engine/core/colour.h"

namespace zor {

// An engine colour (0xRRGGBB) as Qt paints it, opaque.
inline QColor ToQColor(Rgb c) { return QColor::fromRgb(static_cast<QRgb>(c & 0xFFFFFF)); }

}  // namespace zor
