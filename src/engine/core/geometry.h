#pragma once

namespace zor {

// A box of pixel coordinates. Whether Right/Bottom are inclusive depends on
// the operation that produced it; each header says which.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  // The recognition's notion of an empty box: no width or no height.
  bool isEmptyBox() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

struct TPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

}  // namespace zor
