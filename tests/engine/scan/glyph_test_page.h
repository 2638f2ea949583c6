#pragma once
#include "engine/core/mono_bitmap.h"

namespace zor::testing_page {

// Block letters drawn on a page the way binarised type comes out: an
// x-height of 40 pixels, ascenders to 60, descenders to 18 below the base
// line; base is the base line's y (the first row below the letters).
struct LetterPage {
  MonoBitmap page;
  explicit LetterPage(int width = 900, int height = 400) : page(width, height) {}

  void box(int l, int t, int r, int b) { page.fillRect(l, t, r, b, true); }
  // An "o": a ring 30 wide.
  void o(int x, int base) {
    box(x, base - 40, x + 30, base);
    page.fillRect(x + 8, base - 32, x + 22, base - 8, false);
  }
  // An "l": a bar 10 wide to the ascender.
  void l(int x, int base) { box(x, base - 60, x + 10, base); }
  // An "n" whose arch meets both stems only at a corner, as a thin
  // joint does after a threshold.
  void n(int x, int base) {
    box(x, base - 38, x + 8, base);
    box(x + 8, base - 40, x + 24, base - 38);
    box(x + 24, base - 38, x + 32, base);
  }
  // An "i": a stem and a dot over it.
  void i(int x, int base) {
    box(x, base - 40, x + 10, base);
    box(x, base - 56, x + 10, base - 46);
  }
  // An apostrophe: a short bar at the ascender.
  void apostrophe(int x, int base) { box(x, base - 60, x + 6, base - 44); }
  void comma(int x, int base) { box(x, base - 8, x + 8, base + 12); }
  void dot(int x, int base) { box(x, base - 9, x + 9, base); }
};

}  // namespace zor::testing_page
