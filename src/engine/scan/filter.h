#pragma once

#include "engine/core/picture.h"

namespace zor {

// The filter tool: one click turns the picture into black and white.
//
// The right button keeps only pure black (every other colour becomes white);
// any other button makes the colour under the mouse black and every other
// colour white. On a monochrome picture a click on black, or a right click,
// changes nothing visible, and a click on white inverts it. A position
// outside the picture reads as white.
//
// The window begins an undo step of kind Filter before, and afterwards
// updates the tools that need a monochrome picture and marks it modified.
void FilterPicture(Picture& picture, int x, int y, bool rightButton);

}  // namespace zor
