/*
 * Answers size and pixel queries from whichever bitmap the picture holds, and reduces either kind
 * to one bit per pixel by comparing with a key colour.
 */
#include "engine/core/picture.h"

namespace zor {

int Picture::width() const {
  return isMonochrome() ? mono().width() : colour().width();
}
int Picture::height() const {
  return isMonochrome() ? mono().height() : colour().height();
}
Rgb Picture::pixel(int x, int y) const {
  if (isMonochrome()) return mono().isBlack(x, y) ? kBlack : kWhite;
  return colour().pixel(x, y);
}

MonoBitmap MakeMonochrome(const ColourBitmap& source, Rgb key) {
  MonoBitmap out(source.width(), source.height());
  for (int y = 0; y < source.height(); ++y) {
    const Rgb* s = source.row(y);
    // The new bitmap starts white, so only matching pixels are written and the padding stays 0.
    MonoBitmap::Word* d = out.row(y);
    for (int x = 0; x < source.width(); ++x)
      if (SameColour(s[x], key)) d[x >> 6] |= MonoBitmap::Word(1) << (x & 63);
  }
  return out;
}

MonoBitmap MakeMonochrome(const MonoBitmap& source, Rgb key) {
  if (IsExactlyBlack(key)) return source;
  MonoBitmap out(source.width(), source.height());
  if (SameColour(key, kWhite)) {
    out = source;
    out.invert();
  }
  return out;
}

void MakeMonochrome(Picture& picture, Rgb key) {
  // The result is built completely before the assignment replaces the bitmap it was read from.
  if (picture.isMonochrome())
    picture = Picture(MakeMonochrome(picture.mono(), key));
  else
    picture = Picture(MakeMonochrome(picture.colour(), key));
}

}  // namespace zor
