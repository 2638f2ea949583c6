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

// Which entries are near ties, and how much proportions weigh among them.
struct TProportionOrder {
  double margin = 0.02;  // distance above the best's that is still a tie
  double weight = 1.0;   // a tie's key: its distance + weight * its mismatch
};
// As measured on small text (bench: zorbalin-feature-accuracy): binary
// features leave ties that proportions tell apart; grey features leave few,
// mostly fonts of one design, among which the distance knows better.
inline constexpr TProportionOrder kBinaryProportionOrder{0.02, 1.0};
inline constexpr TProportionOrder kGreyProportionOrder{0.02, 0.1};

// The entries from the first on that have its character count and a
// distance within the margin of its own form the near ties; those among
// them whose proportions are known are put in the order of their key
// (smaller first; equal keys keep their order) in the places they hold, the
// others stay where they are. Nothing else of the conclusion changes, not
// even the entries' distances. Returns whether the order changed.
bool OrderNearTiesByProportions(TConclusion& conclusion, const TProportionLookup& lookup,
                                std::span<const TMarkedBox> marked, const TProportionOrder& order);

}  // namespace zor
