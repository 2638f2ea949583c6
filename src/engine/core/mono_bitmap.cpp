/*
 * Implements a packed one-bit bitmap: sizing, filling, inverting, cropping and ink tests on whole
 * 64-bit words. Every row owns the same number of words, so the vector is walked as one block
 * wherever rows don't matter. That works because unused bits past the width stay 0: whole-word
 * writes that could set them are followed by clearPadding, and hasInk, countBlack and equality
 * rely on it.
 */
#include "engine/core/mono_bitmap.h"

#include <algorithm>
#include <limits>

namespace zor {

MonoBitmap::MonoBitmap(int width, int height) { resize(width, height); }

void MonoBitmap::resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // One zero side collapses both, so every empty bitmap has the same shape and compares equal.
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  // Rounded up without forming width + 63, which overflows near INT_MAX.
  words_ = width_ / kWordBits + (width_ % kWordBits != 0);
  bits_.assign(std::size_t(words_) * height_, 0);
}

void MonoBitmap::clearPadding() {
  const int rest = width_ & 63;
  // With rest 0 the last word is fully used, and the mask below would come out as 0 and erase it.
  if (rest == 0 || words_ == 0) return;
  // Width 70 gives rest 6 and keep 0x3F, so bits 0 to 5 of the second word survive.
  const Word keep = (Word(1) << rest) - 1;
  for (int y = 0; y < height_; ++y) row(y)[words_ - 1] &= keep;
}

void MonoBitmap::fill(bool black) {
  std::fill(bits_.begin(), bits_.end(), black ? ~Word(0) : Word(0));
  if (black) clearPadding();
}

void MonoBitmap::fillSpan(int y, int x1, int x2, bool black) {
  if (y < 0 || y >= height_) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, width_);
  if (x1 >= x2) return;
  Word* r = row(y);
  int w1 = x1 >> 6, w2 = (x2 - 1) >> 6;
  // For x1 = 60 and x2 = 70, first covers bits 60 to 63 of word 0 and last covers bits 0 to 5 of
  // word 1.
  const Word first = ~Word(0) << (x1 & 63);
  const Word last = ~Word(0) >> (63 - ((x2 - 1) & 63));
  if (w1 == w2) {
    const Word m = first & last;
    r[w1] = black ? (r[w1] | m) : (r[w1] & ~m);
    return;
  }
  r[w1] = black ? (r[w1] | first) : (r[w1] & ~first);
  for (int w = w1 + 1; w < w2; ++w) r[w] = black ? ~Word(0) : Word(0);
  r[w2] = black ? (r[w2] | last) : (r[w2] & ~last);
}

void MonoBitmap::fillRect(int left, int top, int right, int bottom, bool black) {
  top = std::max(top, 0);
  bottom = std::min(bottom, height_);
  for (int y = top; y < bottom; ++y) fillSpan(y, left, right, black);
}

void MonoBitmap::invert() {
  for (Word& w : bits_) w = ~w;
  clearPadding();
}

MonoBitmap MonoBitmap::crop(int left, int top, int right, int bottom) const {
  // Sizes in 64 bits: far-apart edges must not overflow.
  auto side = [](int lo, int hi) {
    const long long d = static_cast<long long>(hi) - lo;
    return static_cast<int>(std::clamp<long long>(d, 0, std::numeric_limits<int>::max()));
  };
  MonoBitmap out(side(left, right), side(top, bottom));
  if (out.empty()) return out;
  // Word-shifted copy: row y of the result takes bits left .. right-1 of row top+y.
  for (int y = 0; y < out.height_; ++y) {
    const int sy = top + y;
    if (sy < 0 || sy >= height_) continue;
    Word* dst = out.row(y);
    const Word* src = row(sy);
    for (int w = 0; w < out.words_; ++w) {
      const long long bit = static_cast<long long>(left) + 64LL * w;
      Word v = 0;
      // Gather 64 source bits starting at `bit`, treating outside as white.
      const long long wi = bit >= 0 ? bit / 64 : -((-bit + 63) / 64);
      // Division rounds down for negative positions too, so sh stays within 0 to 63: bit -5 gives
      // word -1 and shift 59.
      const int sh = static_cast<int>(bit - wi * 64);
      auto word_at = [&](long long i) -> Word {
        return (i >= 0 && i < words_) ? src[i] : Word(0);
      };
      v = word_at(wi) >> sh;
      // Skipped when sh is 0, because shifting a 64-bit word by 64 is undefined.
      if (sh != 0) v |= word_at(wi + 1) << (64 - sh);
      dst[w] = v;
    }
  }
  // The last word of a row may have gathered source pixels from beyond right.
  out.clearPadding();
  return out;
}

bool MonoBitmap::hasInk() const {
  return std::any_of(bits_.begin(), bits_.end(), [](Word w) { return w != 0; });
}

std::size_t MonoBitmap::countBlack() const {
  std::size_t n = 0;
  for (Word w : bits_) n += std::popcount(w);
  return n;
}

}  // namespace zor
