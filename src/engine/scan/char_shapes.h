#pragma once
#include <string_view>

namespace zor {

// The usual ink box of a character in common text faces, in x-heights:
// its width, and the top and bottom of its ink above the base line
// (negative below it). Widths and heights vary by face (narrow, wide,
// small or large x-height); these are medians over roman and italic
// serif and sans faces, made by tools/zorbalin_char_shapes.cpp, with how
// much they vary between those faces (an "l" with serifs is three times
// as wide as one without).
struct TCharShape {
  double width = 0;
  double top = 0;
  double bottom = 0;
  double widthSpread = 0;   // standard deviation of the logarithm of the width
  double topSpread = 0;     // standard deviations, x-heights
  double bottomSpread = 0;
};

// The usual shape of one character given as UTF-8 (a single code point),
// or nullptr for a character the table does not know.
const TCharShape* UsualCharShape(std::string_view character);

}  // namespace zor
