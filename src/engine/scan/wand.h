#pragma once
#include <optional>
#include <span>
#include <vector>

#include "engine/core/mono_bitmap.h"
#include "engine/core/picture.h"
#include "engine/scan/region.h"

namespace zor {

// Pixels x1 .. x2 - 1 of row y, as the fill finds them.
struct TSpan {
  int y = 0;
  int x1 = 0;
  int x2 = 0;
  friend bool operator==(const TSpan&, const TSpan&) = default;
};

// The maximal black runs of the 4-connected black area containing (x, y),
// each exactly once, in the order the fill reached them (the seed's run
// first); empty when (x, y) is white or outside the bitmap. Only horizontal
// and vertical neighbours join: strokes touching at a corner stay apart.
//
// The whole area is always found, however large. The fill marks what it has
// reached by whitening those runs in the bitmap and paints them black again
// before it returns, also when it fails (std::bad_alloc), so the bitmap is
// unchanged afterwards; it must not be read by anyone else meanwhile. Extra
// memory is the list of runs, nothing else.
std::vector<TSpan> FloodSpans(MonoBitmap& bitmap, int x, int y);

// The union of the spans; they may overlap and come in any order.
TRegion SpansToRegion(std::span<const TSpan> spans);

// The wand: the region of the black pixels 4-connected to (x, y).
//
// A picture that is not monochrome is first replaced by its monochrome form
// keyed on the colour at (x, y), which becomes black (*madeMonochrome is set
// to whether that happened, so the window can enable the tools that need a
// monochrome picture). A click outside the picture converts nothing. The
// result is none when (x, y) is not black; the picture is otherwise left as
// it was.
std::optional<TRegion> WandRegion(Picture& picture, int x, int y, bool* madeMonochrome = nullptr);

}  // namespace zor
