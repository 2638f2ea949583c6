/*
 * Packs and compares 24-bit colours, masking so that a stray top byte does not affect a
 * comparison.
 */
#pragma once
#include <cstdint>

namespace zor {

// 0x00RRGGBB; the top byte is ignored everywhere.
using Rgb = std::uint32_t;

constexpr Rgb kBlack = 0x000000;
constexpr Rgb kWhite = 0xFFFFFF;
constexpr Rgb kDarkGreen = 0x008000;
constexpr Rgb kYellow = 0xFFFF00;
constexpr Rgb kRed = 0xFF0000;
constexpr Rgb kBlue = 0x0000FF;

// Each part keeps its low 8 bits and is not clamped: 256 becomes 0.
constexpr Rgb MakeRgb(int r, int g, int b) {
  return (Rgb(r & 255) << 16) | (Rgb(g & 255) << 8) | Rgb(b & 255);
}
constexpr bool IsExactlyBlack(Rgb c) { return (c & 0xFFFFFF) == 0; }
constexpr bool SameColour(Rgb a, Rgb b) { return ((a ^ b) & 0xFFFFFF) == 0; }

}  // namespace zor
