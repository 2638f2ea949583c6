#include "platform/fonts/mono_blit.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace zor {

namespace {

constexpr std::array<std::uint8_t, 256> MakeReversed() {
  std::array<std::uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    int r = 0;
    for (int b = 0; b < 8; ++b)
      if (i & (1 << b)) r |= 0x80 >> b;
    t[std::size_t(i)] = std::uint8_t(r);
  }
  return t;
}
constexpr std::array<std::uint8_t, 256> kReversed = MakeReversed();

using Word = MonoBitmap::Word;

// 64 bits of `src` starting at bit `pos`; `src` has one spare zero word.
inline Word BitsAt(const Word* src, int pos) {
  const int w = pos >> 6, s = pos & 63;
  if (s == 0) return src[w];
  return (src[w] >> s) | (src[w + 1] << (64 - s));
}

inline Word LowMask(int n) { return n >= 64 ? ~Word(0) : ((Word(1) << n) - 1); }

}  // namespace

void OrMonoBits(MonoBitmap& surface, int x, int y, const std::uint8_t* buffer, int pitch, int width,
                int rows) {
  if (!buffer || width <= 0 || rows <= 0 || surface.empty()) return;
  const int absPitch = std::abs(pitch);
  if (absPitch * 8 < width) return;  // a row shorter than its width: not a valid bitmap
  // Columns of the source that land on the surface; 64-bit arithmetic so
  // extreme positions cannot overflow.
  const long long sx0 = std::max<long long>(0, -static_cast<long long>(x));
  const long long sx1 = std::min<long long>(width, static_cast<long long>(surface.width()) - x);
  if (sx0 >= sx1) return;
  const int r0 = int(std::max<long long>(0, -static_cast<long long>(y)));
  const int r1 = int(std::min<long long>(rows, static_cast<long long>(surface.height()) - y));
  if (r0 >= r1) return;

  const int srcWords = (width + 63) / 64;
  std::vector<Word> scratch(std::size_t(srcWords) + 1);
  const int rowBytes = (width + 7) / 8;
  const Word lastByteMask = (width & 7) ? Word(0xFFu >> (8 - (width & 7))) : Word(0xFF);
  const std::uint8_t* top = pitch < 0 ? buffer + std::ptrdiff_t(absPitch) * (rows - 1) : buffer;

  const int n = int(sx1 - sx0);
  const int dstStart = int(x + sx0);
  for (int r = r0; r < r1; ++r) {
    const std::uint8_t* src = top + std::ptrdiff_t(pitch) * r;
    std::fill(scratch.begin(), scratch.end(), Word(0));
    bool ink = false;
    for (int j = 0; j < rowBytes; ++j) {
      Word b = kReversed[src[j]];
      if (j == rowBytes - 1) b &= lastByteMask;
      if (b) {
        scratch[std::size_t(j >> 3)] |= b << ((j & 7) * 8);
        ink = true;
      }
    }
    if (!ink) continue;
    Word* dst = surface.row(y + r);
    int done = 0;
    while (done < n) {
      const int d = dstStart + done;
      const int take = std::min(64 - (d & 63), n - done);
      const Word bits = BitsAt(scratch.data(), int(sx0) + done) & LowMask(take);
      dst[d >> 6] |= bits << (d & 63);
      done += take;
    }
  }
}

}  // namespace zor
