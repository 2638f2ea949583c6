#pragma once
#include <optional>

#include "engine/core/mono_bitmap.h"

namespace zor {

// Finds how far the lines of text on a page are turned, so that the turn
// (TurnPictureBy in turn.h) can straighten the page without a drag.
//
// Lines of text are where ink comes in bands: summed along the right
// direction the rows of ink rise and fall sharply at every base line and
// x-height, and the sums of the squared steps between neighbouring rows
// are largest. Candidate directions are tried coarsely over the whole range
// and then finely around the best; the ink is summed in strips of columns,
// each strip moved as a whole, so a direction costs one pass over the
// strips' row counts instead of over the pixels.

struct SkewSearch {
  double maxDegrees = 10;  // skews from -maxDegrees to +maxDegrees are found
};

struct SkewEstimate {
  bool found = false;  // no text lines: a blank, black or pictorial page
  // The direction of the text lines in screen coordinates (y downwards), in
  // degrees: positive when they fall to the right. 0 when none is found.
  double degrees = 0;
  // How much the best direction stands out from the others, 0 .. 1 (1 less
  // the median score of the directions over the best one); found needs at
  // least kMinSkewConfidence. Also given when too low to count.
  double confidence = 0;

  // The angle to pass to TurnPictureBy to make the lines horizontal, in
  // radians: the turn's angle of a drag along such a line, -degrees in
  // radians. 0 when nothing was found.
  double turnAngle() const;
};

inline constexpr double kMinSkewConfidence = 0.3;

// The skew of the text lines on the page (black is ink).
SkewEstimate FindSkew(const MonoBitmap& ink, const SkewSearch& search = {});

// The angle to pass to TurnPictureBy to straighten the page: the estimate's
// turnAngle() when a skew is found and turning by it would move a corner of
// the page by half a pixel or more; nothing otherwise (no lines, or a page
// already straight to within its pixels).
std::optional<double> StraighteningAngle(const MonoBitmap& ink, const SkewSearch& search = {});
// The same from an estimate already made of a width x height page.
std::optional<double> StraighteningAngle(const SkewEstimate& skew, int width, int height);

}  // namespace zor
