/*
 * Holds a colour picture in one contiguous array, with bounds-checked access by pixel and
 * unchecked access by row.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/colour.h"

namespace zor {

// A 32-bit picture, one Rgb per pixel, rows top to bottom.
class ColourBitmap {
 public:
  ColourBitmap() = default;
  ColourBitmap(int width, int height, Rgb fill = kWhite);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  // Outside the bitmap reads as white.
  Rgb pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kWhite;
    return pixels_[std::size_t(y) * width_ + x] & 0xFFFFFF;
  }
  void setPixel(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[std::size_t(y) * width_ + x] = c & 0xFFFFFF;
  }
  // y must lie within 0..height()-1. Values written through the mutable row skip the masking that
  // setPixel does.
  const Rgb* row(int y) const { return pixels_.data() + std::size_t(y) * width_; }
  Rgb* row(int y) { return pixels_.data() + std::size_t(y) * width_; }

  // Compares the stored words whole, so a top byte left set through row() makes otherwise equal
  // pictures differ.
  friend bool operator==(const ColourBitmap&, const ColourBitmap&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Rgb> pixels_;
};

}  // namespace zor
