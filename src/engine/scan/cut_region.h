#pragma once
#include "engine/core/mono_bitmap.h"
#include "engine/core/picture.h"
#include "engine/scan/region.h"

namespace zor {

// The ink of the picture inside the region, as large as the region's
// bounding box: pixel (i, j) of the result is black when picture pixel
// (left + i, top + j) lies in the region and is black (exactly black for a
// colour picture). Ink in the box but outside the region is dropped; parts
// of the box outside the picture are white. An empty region gives a 0 x 0
// bitmap.
MonoBitmap CutRegion(const Picture& picture, const TRegion& region);

}  // namespace zor
