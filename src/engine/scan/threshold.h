#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/colour.h"
#include "engine/core/colour_bitmap.h"
#include "engine/core/mono_bitmap.h"

namespace zor {

// For grey and colour scans, which hold few pixels of exactly one ink
// colour: black and white by the brightness of each pixel.

// 0 (black) .. 255 (white): (299 R + 587 G + 114 B) / 1000, rounded to nearest.
int Luminance(Rgb c);

// Otsu's threshold of the luminance histogram: the level t for which the
// pixels at or below t (ink) and those above it (paper) are best apart (the
// largest variance between the two groups; the lowest such t). -1 when the
// bitmap holds a single level or none: no ink then.
int OtsuThreshold(const ColourBitmap& bitmap);
// The same level of a histogram of luminance levels 0 .. 255.
int OtsuLevel(const std::array<std::uint64_t, 256>& histogram);

// Black where the luminance is at most threshold, white elsewhere.
MonoBitmap Binarise(const ColourBitmap& bitmap, int threshold);

// How a grey or colour page becomes black and white.
enum class ThresholdMethod {
  Auto,     // Otsu on evenly lit paper, Sauvola where the light is uneven
  Otsu,     // one level for the whole page, OtsuThreshold()
  Sauvola,  // a level for each pixel from the paper around it
  Fixed,    // one level given by the user
};

struct ThresholdChoice {
  ThresholdMethod method = ThresholdMethod::Auto;
  int level = 0;  // Fixed only: the brightest luminance counted as ink, 0 .. 255

  friend bool operator==(const ThresholdChoice&, const ThresholdChoice&) = default;
};

// "auto", "otsu", "sauvola" (in any letter case) or a whole number 0 .. 255
// for Fixed. Anything else gives nothing, and *error (when given) says what
// is accepted.
std::optional<ThresholdChoice> ParseThresholdChoice(std::string_view text,
                                                    std::string* error = nullptr);
// The text ParseThresholdChoice reads back: "auto", "otsu", "sauvola" or N.
std::string FormatThresholdChoice(const ThresholdChoice& choice);

// The unevenness of the paper's light: the spread of the paper level over
// tiles of the page (the 90th percentile of each tile's luminance; the
// spread from the 5th to the 95th percentile of those levels) divided by
// the contrast between paper and ink (the brightest tile levels against the
// mean of the pixels at or below Otsu's level). 0 for even paper; 0 too for
// a page of one level. Auto takes Sauvola above kUnevenLight.
double LightUnevenness(const ColourBitmap& page);
inline constexpr double kUnevenLight = 0.25;

struct ThresholdReport {
  ThresholdMethod method = ThresholdMethod::Otsu;  // the one used, never Auto
  int level = -1;          // Otsu's or the fixed level; -1 for Sauvola and for no ink
  int window = 0;          // Sauvola: the side of its window in pixels
  double unevenness = -1;  // Auto: LightUnevenness() of the page; -1 when not measured
};

// The page in black and white by the choice. Otsu gives exactly
// Binarise(page, OtsuThreshold(page)) and Fixed Binarise(page, level);
// Sauvola uses a window from ChooseSauvolaWindow() on Otsu's version of the
// page. report, when given, says what was done.
MonoBitmap MakeInk(const ColourBitmap& page, const ThresholdChoice& choice,
                   ThresholdReport* report = nullptr);

}  // namespace zor
