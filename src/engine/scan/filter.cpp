#include "engine/scan/filter.h"

#include "engine/core/colour.h"

namespace zor {

void FilterPicture(Picture& picture, int x, int y, bool rightButton) {
  // The conversion builds the new bitmap aside and replaces the picture only
  // when it is complete, so a failure leaves the picture as it was.
  const Rgb key = rightButton ? kBlack : picture.pixel(x, y);
  MakeMonochrome(picture, key);
}

}  // namespace zor
