#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/geometry.h"
#include "engine/core/mono_bitmap.h"
#include "engine/core/picture.h"

namespace zor {

class TProfile;

// The eraser paints white where the mouse is dragged: a single pixel when
// Ctrl is held or the width is below 2, otherwise a square of 2h pixels a
// side, h = width div 2, from (x - h, y - h) to (x + h, y + h) exclusive, so
// an odd width erases one pixel less than it says (5 erases 4 x 4).
//
// Every function returns the area it painted, clipped to the bitmap, right
// and bottom exclusive, for the window to repaint; (0, 0, 0, 0) when nothing
// of it lies on the bitmap. Colour pictures are erased to white alike.
TRect EraseAt(MonoBitmap& bitmap, int x, int y, int width, bool ctrl);
TRect EraseAt(Picture& picture, int x, int y, int width, bool ctrl);

// Erases at every point of the straight line from `from` to `to`, both ends
// included (Bresenham's points), so that a fast drag clears what a slow one
// would instead of leaving gaps between the squares of two mouse positions.
// The window passes the previous mouse position and the new one.
TRect EraseAlong(MonoBitmap& bitmap, TPoint from, TPoint to, int width, bool ctrl);
TRect EraseAlong(Picture& picture, TPoint from, TPoint to, int width, bool ctrl);

// The eraser width setting "RubberWidth" (default "5"), read at each press.
// The eraser keeps its width in 16 bits, so a number in the file beyond that
// wraps; other values outside the dialog's 1 .. 40 are used as they are.
std::int16_t ReadRubberWidth(TProfile& profile);
std::int16_t ReadRubberWidth();  // through Profile1()
void WriteRubberWidth(std::int32_t width, TProfile& profile);
void WriteRubberWidth(std::int32_t width);

// The width dialog's limits and rules.
inline constexpr int kEraserWidthMin = 1;
inline constexpr int kEraserWidthMax = 40;
// The value the dialog shows for a typed or scrolled one: <= 0 gives 1,
// above 40 gives 40.
constexpr int ClampEraserWidth(int value) {
  return value <= 0 ? kEraserWidthMin : (value > kEraserWidthMax ? kEraserWidthMax : value);
}
// The width field takes the digits and backspace only.
constexpr bool EraserWidthKeyAccepted(char32_t key) {
  return (key >= U'0' && key <= U'9') || key == U'\b';
}
// The number in the width field; none for an empty field (nothing changes
// then). Text that is not a decimal number in the 32-bit range, such as too
// many digits, throws ZorError with the conversion's message, for the
// standard error box; the dialog stays open.
std::optional<std::int32_t> EraserWidthFromText(std::string_view text);

}  // namespace zor
