#pragma once
#include "engine/core/colour_bitmap.h"

namespace zor {

// A grey or colour page turned by theta (radians, the turn's convention:
// the angle of TurnPictureBy) onto a page of the turned size, each pixel
// sampled from the source by bilinear interpolation of its luminance;
// beyond the source's edges its edge pixels go on. The turned page is grey.
// Pixels land where TurnPictureBy puts the pixels of a black-and-white
// page of the same size, so ink found on either agrees.
ColourBitmap TurnGreyBy(const ColourBitmap& page, double theta);

}  // namespace zor
