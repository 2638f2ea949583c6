#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/colour_bitmap.h"
#include "engine/core/mono_bitmap.h"

namespace zor {

// For pages whose light is uneven (a gradient across a phone photo, the
// shadow of a book's fold): each pixel is judged against the paper around
// it instead of one level for the whole page.

// The luminance of every pixel (Luminance(), 0 black .. 255 white), rows top
// to bottom, one byte each.
struct LuminancePlane {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> levels;

  const std::uint8_t* row(int y) const { return levels.data() + std::size_t(y) * std::size_t(width); }
};
LuminancePlane MakeLuminancePlane(const ColourBitmap& bitmap);

struct SauvolaParams {
  int window = 0;  // side of the square window in pixels: 3 .. 255, an even side widened by one
  // How far below the local mean ink lies where contrast is low. 0.45 keeps
  // typeset strokes closest to their width on clean paper, under a gradient
  // and in shadow alike (bench_ink_lept); 0.34 thickens them.
  double k = 0.45;
  double range = 128;  // R: the standard deviation of a window of full contrast
  int threads = 0;     // bands worked on at once; 0: one per usable core
};

// Sauvola's threshold: pixel p is black when its level is at most
// m * (1 + k * (s / R - 1)), m and s being the mean and standard deviation
// of the levels in the window centred on p (clipped to the page). A window
// wholly inside a stroke sees no paper and calls it white, so the window must
// be wider than the thickest stroke.
MonoBitmap SauvolaBinarise(const LuminancePlane& plane, const SauvolaParams& params);

// A window for SauvolaBinarise from a first, rough black and white version
// of the page (Otsu's): about twice the typical height of its characters
// (the median height of its pieces of ink), so that every window holds paper
// even inside bold strokes yet stays small beside changes of light. A page
// without usable pieces gets a window of a fortieth of its shorter side.
// Always odd, 15 .. 255.
int ChooseSauvolaWindow(const MonoBitmap& roughInk);

}  // namespace zor
