/*
 * Flattens a one-bit or colour page into grey bytes, one pointer running on through the rows so
 * that they join without gaps.
 */
#include "platform/ocr/grey_page.h"

#include "engine/scan/threshold.h"

namespace zor {

GreyPage ToGreyPage(TOcrPage page) {
  GreyPage out;
  out.width = page.width();
  out.height = page.height();
  out.pixels.resize(std::size_t(out.width) * out.height);
  std::uint8_t* p = out.pixels.data();
  if (page.mono()) {
    const MonoBitmap& m = *page.mono();
    for (int y = 0; y < out.height; ++y) {
      const MonoBitmap::Word* r = m.row(y);
      // Pixel 70 is bit 6 of word 1; a set bit is ink, hence 0.
      for (int x = 0; x < out.width; ++x) *p++ = ((r[x >> 6] >> (x & 63)) & 1u) ? 0 : 255;
    }
  } else {
    const ColourBitmap& c = *page.colour();
    for (int y = 0; y < out.height; ++y) {
      const Rgb* r = c.row(y);
      for (int x = 0; x < out.width; ++x) *p++ = static_cast<std::uint8_t>(Luminance(r[x]));
    }
  }
  return out;
}

}  // namespace zor
