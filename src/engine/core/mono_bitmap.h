#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/geometry.h"

namespace zor {

// A 1-bit picture: black ink on white paper.
//
// Rows are packed into 64-bit words, pixel x of a row at bit (x % 64) of word
// (x / 64), least significant bit first, a set bit meaning black. Padding bits
// past the width are always 0, so whole-word scans never see ink that is not
// there. Reads outside the bitmap are white, as the recognition requires.
class MonoBitmap {
 public:
  using Word = std::uint64_t;
  static constexpr int kWordBits = 64;

  MonoBitmap() = default;
  MonoBitmap(int width, int height);  // all white; negative sizes count as 0

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  int wordsPerRow() const { return words_; }

  bool isBlack(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return (bits_[std::size_t(y) * words_ + (x >> 6)] >> (x & 63)) & 1u;
  }
  void setPixel(int x, int y, bool black) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Word& w = bits_[std::size_t(y) * words_ + (x >> 6)];
    const Word m = Word(1) << (x & 63);
    w = black ? (w | m) : (w & ~m);
  }

  const Word* row(int y) const { return bits_.data() + std::size_t(y) * words_; }
  Word* row(int y) { return bits_.data() + std::size_t(y) * words_; }

  // New size, all white.
  void resize(int width, int height);
  void fill(bool black);
  // Fills [left, right) x [top, bottom), clipped to the bitmap.
  void fillRect(int left, int top, int right, int bottom, bool black);
  // Black becomes white and white black, padding kept white.
  void invert();
  // Pixels x1 .. x2 - 1 of row y, clipped.
  void fillSpan(int y, int x1, int x2, bool black);
  // A copy of [left, right) x [top, bottom); outside parts are white.
  MonoBitmap crop(int left, int top, int right, int bottom) const;
  bool hasInk() const;
  std::size_t countBlack() const;

  friend bool operator==(const MonoBitmap&, const MonoBitmap&) = default;

 private:
  void clearPadding();

  int width_ = 0;
  int height_ = 0;
  int words_ = 0;
  std::vector<Word> bits_;
};

}  // namespace zor
