/*
 * Makes a filled picture; a zero or negative side turns the whole size into 0 by 0.
 */
#include "engine/core/colour_bitmap.h"

#include <algorithm>

namespace zor {

ColourBitmap::ColourBitmap(int width, int height, Rgb fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  pixels_.assign(std::size_t(width_) * height_, fill & 0xFFFFFF);
}

}  // namespace zor
