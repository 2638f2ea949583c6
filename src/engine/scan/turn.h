#pragma once
#include <optional>

#include "engine/core/geometry.h"
#include "engine/core/mono_bitmap.h"

namespace zor {

class IProgress;
class ILongOperationObserver;

// The turn tool straightens a skewed scan: the user drags along a line that
// should be horizontal and the picture is rotated so that the line points to
// the right. Black pixels are mapped forward one by one; a second pass closes
// the one-pixel gaps that forward mapping leaves.
//
// Rounding is part of the result: nearest() rounds halves to the even
// neighbour, sizes and offsets use integer division toward zero, and the
// products below are evaluated in double exactly as written (never fused).

// The half turn added for a leftward drag, as the tool has always used it.
inline constexpr double kTurnHalfTurn = 3.14159265359;

// The angle that carries the dragged direction from (x0, y0) to (x1, y1)
// onto the positive x axis, in screen coordinates (y downwards):
// -atan(dy / dx), or -pi/2 for a drag straight down and +pi/2 straight up,
// plus kTurnHalfTurn when the drag goes leftwards. None when the drag asks
// for no turn: a click without a drag, or a drag straight to the right.
std::optional<double> TurnAngle(int x0, int y0, int x1, int y1);

// The bounding box of the four corners of rect turned by theta about
// ((Right - Left) div 2, (Bottom - Top) div 2), each corner rounded to the
// nearest pixel: (smallest x', smallest y', largest x', largest y').
// Coordinates that would not fit an int are clamped.
TRect RotatedBounds(const TRect& rect, double theta);

// Draws the black pixels of source turned by theta into destination: the
// pixel (x, y) lands on (offsetX + hx + nearest(rx*c - ry*s),
// offsetY + hy + nearest(ry*c + rx*s)) with hx = W div 2, hy = H div 2,
// rx = x - hx, ry = y - hy, c = cos theta, s = sin theta. Positions outside
// destination are skipped; nothing is made white. With a progress window the
// position is set to y before each row, and the pass stops before a row once
// its abort flag is set.
void RotateForward(const MonoBitmap& source, MonoBitmap& destination, double theta, int offsetX,
                   int offsetY, IProgress* progress = nullptr);

// Closes one-pixel horizontal gaps in place: for rows 1 .. H-1 and columns
// 1 .. W-1, a white pixel with black pixels on both sides becomes black. Row
// 0 and column 0 never change and a pixel beyond the right edge counts as
// white. Filling left to right, a filled pixel would count as black for the
// next one, but a pixel is only filled when its right neighbour is already
// black, so the result is the same as judging every pixel on the original
// row. The progress window steps once per row; the pass stops before a row
// once its abort flag is set.
void CloseGaps(MonoBitmap& bitmap, IProgress* progress = nullptr);

enum class TurnOutcome {
  NoChange,  // no drag, or a drag straight to the right
  Turned,    // picture replaced by the turned bitmap
  Aborted,   // the user stopped it in the progress window; picture unchanged
};

// The turn of a drag from (x0, y0) to (x1, y1) on the picture.
//
// The progress window is reset, titled with text 1050 and shown for the work
// (range 0 .. H + H' with the gap pass, 0 .. H without); the observer, when
// given, is told that a long operation runs meanwhile. The gap pass runs unless Shift
// is held or the drag is vertical. On Turned the picture has the new size
// W' x H' of RotatedBounds((0, 0, W, H), theta).
//
// Whatever happens after the angle is known (Turned, Aborted, or an exception
// such as std::bad_alloc for a picture too large to turn), the picture is
// left either fully turned or exactly as it was, and the observer is told
// the end and the progress window hidden before returning. The window marks the picture
// modified in all of those cases, and on Aborted drops its undo step.
TurnOutcome TurnPicture(MonoBitmap& picture, int x0, int y0, int x1, int y1, bool shiftHeld,
                        IProgress* progress, ILongOperationObserver* observer = nullptr);

// The same turn by theta itself, for an angle that comes from elsewhere than
// a drag (straightening a page by its detected skew): TurnPicture is the
// turn of TurnAngle(x0, y0, x1, y1) with closeGaps unless Shift is held or
// the drag is vertical. NoChange, touching nothing, when theta is 0.
TurnOutcome TurnPictureBy(MonoBitmap& picture, double theta, bool closeGaps, IProgress* progress,
                          ILongOperationObserver* observer = nullptr);

}  // namespace zor
