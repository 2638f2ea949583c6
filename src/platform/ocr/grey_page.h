#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/ocr_reader.h"

namespace zor {

// A page as 8-bit grey, one byte per pixel, rows top to bottom without
// padding: what a text reader takes without a detour through files.
struct GreyPage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // 0 black .. 255 white

  const std::uint8_t* row(int y) const { return pixels.data() + std::size_t(y) * width; }
};

// Monochrome: black 0, white 255. Colour: the luminance of each pixel, as
// the black-and-white conversion judges it.
GreyPage ToGreyPage(TOcrPage page);

}  // namespace zor
