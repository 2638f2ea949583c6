/*
 * Checks two ways of OR-ing a one-bit glyph onto a MonoBitmap: OrMonoBits straight from MSB-first
 * bytes, and PackMonoBits followed by OrPackedBits. Both are compared with ReferenceOr, which goes
 * pixel by pixel through setPixel. Sources are random but seeded, so a failing combination comes
 * back on the next run. Other tests cover rows stored bottom-up and input that must draw nothing.
 */
#include "platform/fonts/mono_blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace zor {
namespace {

// A source bitmap in FreeType's layout: MSB-first bytes, `pitch` bytes a row.
struct Source {
  int width = 0, rows = 0, pitch = 0;
  std::vector<std::uint8_t> bytes;
  // The leftmost pixel is the highest bit of its byte: x = 10 is in byte 1, shifted down by 5.
  bool ink(int x, int r) const { return (bytes[std::size_t(r * pitch + x / 8)] >> (7 - x % 8)) & 1; }
};

Source RandomSource(int width, int rows, unsigned seed) {
  Source s;
  s.width = width;
  s.rows = rows;
  // Width 9 needs 2 bytes and gets a pitch of 3, so code that works out the row length from the
  // width instead of using pitch reads the wrong rows.
  s.pitch = (width + 7) / 8 + 1;  // one spare byte, as FreeType may pad rows
  s.bytes.resize(std::size_t(s.pitch * rows));
  std::mt19937 rng(seed);
  // Every byte random, the padding bits past the width included: they must be ignored.
  for (auto& b : s.bytes) b = std::uint8_t(rng());
  return s;
}

// Pixel-by-pixel reference: setPixel clips and never touches padding.
void ReferenceOr(MonoBitmap& surface, int x, int y, const Source& s) {
  for (int r = 0; r < s.rows; ++r)
    for (int c = 0; c < s.width; ++c)
      if (s.ink(c, r)) surface.setPixel(x + c, y + r, true);
}

// Ink laid down beforehand, so a blit that overwrites instead of OR-ing differs from the
// reference. Row 3, for example, is inked at x = 3, 10, 17 and so on.
MonoBitmap Speckled(int w, int h) {
  MonoBitmap b(w, h);
  for (int y = 0; y < h; y += 3)
    for (int x = y % 5; x < w; x += 7) b.setPixel(x, y, true);
  return b;
}

TEST(OrMonoBits, MatchesPixelReferenceAtEdgesAndWordBoundaries) {
  const int widths[] = {1, 7, 8, 9, 63, 64, 65, 130};
  const int surfaceWidths[] = {1, 64, 100, 130};
  unsigned seed = 1;
  for (int sw : surfaceWidths) {
    // Positions run from wholly left of the surface to wholly right of it, with both sides of the
    // 64-bit word edges between.
    const int xs[] = {-200, -65, -64, -63, -9, -1, 0, 1, 7, 31, 63, 64, sw - 70, sw - 5, sw - 1, sw, sw + 3};
    // With 13 source rows on 20 surface rows, y = -12 leaves only the last source row visible, 19
    // only the first, and 25 none.
    const int ys[] = {-12, -1, 0, 5, 18, 19, 25};
    for (int w : widths)
      for (int x : xs)
        for (int y : ys) {
          const Source s = RandomSource(w, 13, seed++);
          MonoBitmap fast = Speckled(sw, 20), packed = Speckled(sw, 20), slow = Speckled(sw, 20);
          OrMonoBits(fast, x, y, s.bytes.data(), s.pitch, s.width, s.rows);
          OrPackedBits(packed, x, y, PackMonoBits(s.bytes.data(), s.pitch, s.width, s.rows));
          ReferenceOr(slow, x, y, s);
          ASSERT_EQ(fast, slow) << "surface " << sw << " glyph " << w << " at " << x << "," << y;
          ASSERT_EQ(packed, slow) << "packed: surface " << sw << " glyph " << w << " at " << x << "," << y;
        }
  }
}

TEST(OrMonoBits, BottomUpRowsAreReadTopFirst) {
  const Source s = RandomSource(37, 9, 77);
  // The same picture stored bottom-up: last row first in memory, negative pitch.
  std::vector<std::uint8_t> flipped(s.bytes.size());
  for (int r = 0; r < s.rows; ++r)
    std::copy_n(s.bytes.begin() + r * s.pitch, s.pitch, flipped.begin() + (s.rows - 1 - r) * s.pitch);
  MonoBitmap down(80, 30), up(80, 30);
  OrMonoBits(down, 5, 3, s.bytes.data(), s.pitch, s.width, s.rows);
  // The pointer is the lowest address of the buffer, not the address of the top row; the negative
  // pitch alone says that the top row is stored last.
  OrMonoBits(up, 5, 3, flipped.data(), -s.pitch, s.width, s.rows);
  // Keeps the comparisons below from passing on two blank surfaces.
  EXPECT_TRUE(down.hasInk());
  EXPECT_EQ(up, down);
  MonoBitmap packed(80, 30);
  OrPackedBits(packed, 5, 3, PackMonoBits(flipped.data(), -s.pitch, s.width, s.rows));
  EXPECT_EQ(packed, down);
}

TEST(OrMonoBits, InvalidInputDrawsNothing) {
  const Source s = RandomSource(16, 4, 5);
  MonoBitmap b(32, 8);
  OrMonoBits(b, 0, 0, nullptr, s.pitch, s.width, s.rows);
  // 16 pixels need 2 bytes a row, so a pitch of 1 is refused rather than read across rows.
  OrMonoBits(b, 0, 0, s.bytes.data(), 1, 16, 4);  // rows too short for the width
  OrMonoBits(b, 0, 0, s.bytes.data(), s.pitch, 0, 4);
  OrMonoBits(b, 0, 0, s.bytes.data(), s.pitch, 16, 0);
  OrMonoBits(b, 2147483000, 0, s.bytes.data(), s.pitch, 16, 4);
  OrMonoBits(b, -2147483000, -2147483000, s.bytes.data(), s.pitch, 16, 4);
  EXPECT_TRUE(PackMonoBits(s.bytes.data(), 1, 16, 4).words.empty());
  // A refused packing has no words, and drawing it must do nothing.
  OrPackedBits(b, 0, 0, PackMonoBits(nullptr, 4, 16, 4));
  OrPackedBits(b, -2147483000, 2147483000, PackMonoBits(s.bytes.data(), s.pitch, s.width, s.rows));
  EXPECT_FALSE(b.hasInk());
  MonoBitmap empty;
  OrMonoBits(empty, 0, 0, s.bytes.data(), s.pitch, s.width, s.rows);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
}  // namespace zor
