/*
 * Whitens pixels under the eraser and reports the rectangle touched, and also loads, stores and
 * parses the eraser's width. The public overloads pick the monochrome or colour bitmap and pass it
 * to shared templates. These clip each position to the bitmap, whiten the result and, for a line,
 * merge the areas of its points. The width settings and the text parser keep no state here, so the
 * caller carries the width from them to the erasing calls.
 */
#include "engine/scan/eraser.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "engine/app/profile.h"
#include "engine/core/errors.h"
#include "engine/scan/line_points.h"

namespace zor {
namespace {

constexpr TRect kNothing{0, 0, 0, 0};

// The square (or pixel) of one mouse position, clipped to a w x h surface.
// 64-bit edges: a width or position near the int limits must not overflow.
TRect EraserArea(int x, int y, int width, bool ctrl, int w, int h) {
  long long left = x, top = y, right = 1LL + x, bottom = 1LL + y;
  if (!ctrl && width >= 2) {
    const long long half = width / 2;
    left = x - half;
    top = y - half;
    right = x + half;
    bottom = y + half;
  }
  // Clipping comes before the narrowing to int, so the casts below cannot lose bits. With x = 1
  // and width 5, half is 2 and the columns -1 .. 3 become 0 .. 3.
  left = std::max(left, 0LL);
  top = std::max(top, 0LL);
  right = std::min<long long>(right, w);
  bottom = std::min<long long>(bottom, h);
  if (left >= right || top >= bottom) return kNothing;
  return TRect{int(left), int(top), int(right), int(bottom)};
}

// An empty box is skipped, not merged: the zeros of kNothing would stretch the union to the top
// left corner.
TRect Unite(const TRect& a, const TRect& b) {
  if (a.isEmptyBox()) return b;
  if (b.isEmptyBox()) return a;
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

void Whiten(MonoBitmap& bitmap, const TRect& r) {
  bitmap.fillRect(r.Left, r.Top, r.Right, r.Bottom, false);
}

// Writes through row pointers with no bounds check of its own, so r must already be clipped to the
// bitmap, as EraserArea does.
void Whiten(ColourBitmap& bitmap, const TRect& r) {
  for (int y = r.Top; y < r.Bottom; ++y) std::fill(bitmap.row(y) + r.Left, bitmap.row(y) + r.Right, kWhite);
}

template <class Bitmap>
TRect EraseAtIn(Bitmap& bitmap, int x, int y, int width, bool ctrl) {
  const TRect r = EraserArea(x, y, width, ctrl, bitmap.width(), bitmap.height());
  if (!r.isEmptyBox()) Whiten(bitmap, r);
  return r;
}

template <class Bitmap>
TRect EraseAlongIn(Bitmap& bitmap, TPoint from, TPoint to, int width, bool ctrl) {
  // The result is the bounding box of all the squares, so a slanted line also reports pixels it
  // did not paint.
  TRect changed = kNothing;
  ForEachLinePoint(from, to, LineEnd::Included,
                   [&](TPoint p) { changed = Unite(changed, EraseAtIn(bitmap, p.x, p.y, width, ctrl)); });
  return changed;
}

}  // namespace

TRect EraseAt(MonoBitmap& bitmap, int x, int y, int width, bool ctrl) {
  return EraseAtIn(bitmap, x, y, width, ctrl);
}

TRect EraseAt(Picture& picture, int x, int y, int width, bool ctrl) {
  return picture.isMonochrome() ? EraseAtIn(picture.mono(), x, y, width, ctrl)
                                : EraseAtIn(picture.colour(), x, y, width, ctrl);
}

TRect EraseAlong(MonoBitmap& bitmap, TPoint from, TPoint to, int width, bool ctrl) {
  return EraseAlongIn(bitmap, from, to, width, ctrl);
}

TRect EraseAlong(Picture& picture, TPoint from, TPoint to, int width, bool ctrl) {
  return picture.isMonochrome() ? EraseAlongIn(picture.mono(), from, to, width, ctrl)
                                : EraseAlongIn(picture.colour(), from, to, width, ctrl);
}

std::int16_t ReadRubberWidth(TProfile& profile) {
  profile.SetEntry("RubberWidth");
  profile.SetDefaultText("5");
  // The cast keeps the low 16 bits: 65541 becomes 5.
  return static_cast<std::int16_t>(profile.Value());
}

std::int16_t ReadRubberWidth() { return ReadRubberWidth(Profile1()); }

void WriteRubberWidth(std::int32_t width, TProfile& profile) {
  profile.SetEntry("RubberWidth");
  profile.SetValue(width);
}

void WriteRubberWidth(std::int32_t width) { WriteRubberWidth(width, Profile1()); }

std::optional<std::int32_t> EraserWidthFromText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // An optional sign and decimal digits, as the integer conversion takes them.
  std::string_view number = text;
  // from_chars accepts a leading minus but no plus, so the plus is dropped first.
  if (number.front() == '+') number.remove_prefix(1);
  std::int32_t value = 0;
  const char* end = number.data() + number.size();
  const auto [ptr, ec] = std::from_chars(number.data(), end, value);
  // Without this test "+-5" would pass as -5 once its plus is gone.
  const bool signTwice = number.size() < text.size() && !number.empty() && number.front() == '-';
  // A lone "+" leaves number empty, "2147483648" sets ec, and "12a" stops ptr before end.
  if (number.empty() || signTwice || ec != std::errc() || ptr != end)
    throw ZorError("'" + std::string(text) + "' is not a valid integer value");
  return value;
}

}  // namespace zor
