#include "platform/fonts/mono_blit.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace zor {

namespace {

using Word = MonoBitmap::Word;

// Reverses the bit order within each byte of a word.
inline Word ReverseBitsInBytes(Word x) {
  x = ((x >> 1) & 0x5555555555555555ULL) | ((x & 0x5555555555555555ULL) << 1);
  x = ((x >> 2) & 0x3333333333333333ULL) | ((x & 0x3333333333333333ULL) << 2);
  x = ((x >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((x & 0x0F0F0F0F0F0F0F0FULL) << 4);
  return x;
}

inline Word LowMask(int n) { return n >= 64 ? ~Word(0) : ((Word(1) << n) - 1); }

// Up to 8 bytes as a word, byte j at bits 8j .. 8j + 7.
inline Word LoadBytes(const std::uint8_t* p, int n) {
  if constexpr (std::endian::native == std::endian::little) {
    Word w = 0;
    std::memcpy(&w, p, std::size_t(n));
    return w;
  } else {
    Word w = 0;
    for (int i = 0; i < n; ++i) w |= Word(p[i]) << (8 * i);
    return w;
  }
}

// One FreeType row (MSB-first bytes) to LSB-first words, bits past the
// width cleared.
void PackRow(const std::uint8_t* src, int width, Word* out) {
  const int bytes = (width + 7) / 8;
  int k = 0;
  for (; 8 * (k + 1) <= bytes; ++k) out[k] = ReverseBitsInBytes(LoadBytes(src + 8 * k, 8));
  if (8 * k < bytes) out[k] = ReverseBitsInBytes(LoadBytes(src + 8 * k, bytes - 8 * k));
  if (width & 63) out[(width - 1) / 64] &= LowMask(width & 63);
}

// 64 bits of a packed row starting at bit `pos` (pos < width).
inline Word BitsAt(const Word* src, int srcWords, int pos) {
  const int w = pos >> 6, s = pos & 63;
  if (s == 0) return src[w];
  const Word hi = (w + 1 < srcWords) ? src[w + 1] << (64 - s) : 0;
  return (src[w] >> s) | hi;
}

struct Clip {
  int sx0 = 0, n = 0, r0 = 0, r1 = 0, dstStart = 0;
  bool empty = true;
};

// The source columns and rows that land on the surface; 64-bit arithmetic
// so extreme positions cannot overflow.
Clip ClipTo(const MonoBitmap& surface, int x, int y, int width, int rows) {
  Clip c;
  const long long sx0 = std::max<long long>(0, -static_cast<long long>(x));
  const long long sx1 = std::min<long long>(width, static_cast<long long>(surface.width()) - x);
  const long long r0 = std::max<long long>(0, -static_cast<long long>(y));
  const long long r1 = std::min<long long>(rows, static_cast<long long>(surface.height()) - y);
  if (sx0 >= sx1 || r0 >= r1) return c;
  c.sx0 = int(sx0);
  c.n = int(sx1 - sx0);
  c.r0 = int(r0);
  c.r1 = int(r1);
  c.dstStart = int(x + sx0);
  c.empty = false;
  return c;
}

void OrRow(Word* dst, const Word* src, int srcWords, const Clip& c) {
  int done = 0;
  while (done < c.n) {
    const int d = c.dstStart + done;
    const int take = std::min(64 - (d & 63), c.n - done);
    const Word bits = BitsAt(src, srcWords, c.sx0 + done) & LowMask(take);
    dst[d >> 6] |= bits << (d & 63);
    done += take;
  }
}

bool ValidSource(const std::uint8_t* buffer, int pitch, int width, int rows) {
  return buffer && width > 0 && rows > 0 && static_cast<long long>(std::abs(static_cast<long long>(pitch))) * 8 >= width;
}

}  // namespace

PackedGlyphBits PackMonoBits(const std::uint8_t* buffer, int pitch, int width, int rows) {
  PackedGlyphBits p;
  if (!ValidSource(buffer, pitch, width, rows)) return p;
  p.width = width;
  p.rows = rows;
  p.wordsPerRow = (width + 63) / 64;
  p.words.assign(std::size_t(p.wordsPerRow) * std::size_t(rows), 0);
  const std::ptrdiff_t absPitch = std::abs(static_cast<std::ptrdiff_t>(pitch));
  const std::uint8_t* top = pitch < 0 ? buffer + absPitch * (rows - 1) : buffer;
  if constexpr (std::endian::native == std::endian::little) {
    // Rows copied byte for byte (byte j of a row is bits 8j .. 8j + 7 of its
    // words), then every word's bytes mirrored in one pass the compiler can
    // vectorise; the words start clear, so only bits past the width within
    // the last byte need clearing.
    const int bytes = (width + 7) / 8;
    auto* out = reinterpret_cast<std::uint8_t*>(p.words.data());
    const std::size_t rowBytes = std::size_t(p.wordsPerRow) * sizeof(Word);
    for (int r = 0; r < rows; ++r) std::memcpy(out + std::size_t(r) * rowBytes, top + std::ptrdiff_t(pitch) * r, std::size_t(bytes));
    for (Word& w : p.words) w = ReverseBitsInBytes(w);
    if (width & 63) {
      const Word keep = LowMask(width & 63);
      for (int r = 0; r < rows; ++r) p.words[std::size_t(r) * std::size_t(p.wordsPerRow) + std::size_t(p.wordsPerRow - 1)] &= keep;
    }
  } else {
    for (int r = 0; r < rows; ++r)
      PackRow(top + std::ptrdiff_t(pitch) * r, width, p.words.data() + std::size_t(r) * std::size_t(p.wordsPerRow));
  }
  return p;
}

void OrPackedBits(MonoBitmap& surface, int x, int y, const PackedGlyphBits& bits) {
  if (bits.words.empty() || surface.empty()) return;
  const Clip c = ClipTo(surface, x, y, bits.width, bits.rows);
  if (c.empty) return;
  const Word* src = bits.words.data();
  const std::size_t srcWords = std::size_t(bits.wordsPerRow);
  if (c.sx0 == 0 && c.n == bits.width) {
    // Whole rows land on the surface: each source word goes to two
    // neighbouring surface words. Bits past the glyph's width are clear, so
    // a spill past the surface's last word would carry nothing.
    const int first = c.dstStart >> 6, s = c.dstStart & 63;
    const int dstWords = surface.wordsPerRow();
    const int n = bits.wordsPerRow;
    for (int r = c.r0; r < c.r1; ++r) {
      Word* dst = surface.row(y + r) + first;
      const Word* row = src + std::size_t(r) * srcWords;
      if (s == 0) {
        for (int k = 0; k < n; ++k) dst[k] |= row[k];
      } else {
        for (int k = 0; k < n; ++k) {
          dst[k] |= row[k] << s;
          if (first + k + 1 < dstWords) dst[k + 1] |= row[k] >> (64 - s);
        }
      }
    }
    return;
  }
  for (int r = c.r0; r < c.r1; ++r) OrRow(surface.row(y + r), src + std::size_t(r) * srcWords, bits.wordsPerRow, c);
}

void OrMonoBits(MonoBitmap& surface, int x, int y, const std::uint8_t* buffer, int pitch, int width,
                int rows) {
  if (!ValidSource(buffer, pitch, width, rows) || surface.empty()) return;
  const Clip c = ClipTo(surface, x, y, width, rows);
  if (c.empty) return;
  const int srcWords = (width + 63) / 64;
  std::vector<Word> row(std::size_t(srcWords), 0);
  const std::ptrdiff_t absPitch = std::abs(static_cast<std::ptrdiff_t>(pitch));
  const std::uint8_t* top = pitch < 0 ? buffer + absPitch * (rows - 1) : buffer;
  for (int r = c.r0; r < c.r1; ++r) {
    PackRow(top + std::ptrdiff_t(pitch) * r, width, row.data());
    OrRow(surface.row(y + r), row.data(), srcWords, c);
  }
}

}  // namespace zor
