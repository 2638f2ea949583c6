#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "engine/core/char_index.h"
#include "engine/recognition/conclusion.h"

namespace zor {

// How large each character of a font is beside the others: what the 8 x 8
// grid of a squared box loses (x-height against cap height, the width of
// "n" against "H"), used to order fonts that the grid cannot tell apart.

// One glyph's ink box as the generator draws it, in pixels at its cell
// height of 512: the width, and the top and bottom (the far edge) measured
// down from the text cell's top. A width of 0: no glyph, or no ink.
struct TGlyphProportion {
  std::int16_t width = 0;
  std::int16_t top = 0;
  std::int16_t bottom = 0;
  int height() const { return bottom - top; }
  bool present() const { return width > 0 && bottom > top; }
  friend bool operator==(const TGlyphProportion&, const TGlyphProportion&) = default;
};

// A font's glyphs by character index, and its cap height (the height of
// "H", in the same pixels); a cap height of 0: nothing is known.
struct TFontProportions {
  std::int16_t capHeight = 0;
  std::array<TGlyphProportion, kCharCount> glyphs{};
  bool known() const { return capHeight > 0; }
  friend bool operator==(const TFontProportions&, const TFontProportions&) = default;
};

// A marked character's ink box on the page, in pixels (fractions allowed).
struct TMarkedBox {
  int ch = -1;          // character index
  double width = 0;
  double height = 0;
};

// How far the marked boxes are from the font's proportions: the page's
// scale is fitted to all the characters the font has (least squares over
// widths and heights, so the page's cap height need not be marked), and the
// root mean square of what remains is given in units of the page's cap
// height under that scale. Nullopt when the font's proportions are unknown
// or fewer than two marked characters are in the font.
std::optional<double> ProportionMismatch(const TFontProportions& font, std::span<const TMarkedBox> marked);

// The fonts' proportions by font number; nullopt where unknown.
using TProportionLookup = std::function<std::optional<TFontProportions>(std::int32_t font)>;

// The entries from the first on that have its character count and a
// distance within `margin` of its own form the near ties; those among them
// whose proportions are known are put in the order of their mismatch
// (smaller first; equal ones keep their order) in the places they hold, the
// others stay where they are. Nothing else of the conclusion changes.
// Returns whether the order changed.
bool OrderNearTiesByProportions(TConclusion& conclusion, const TProportionLookup& lookup,
                                std::span<const TMarkedBox> marked, double margin);

}  // namespace zor
