#pragma once
#include <deque>
#include <optional>

#include "engine/core/colour_bitmap.h"
#include "engine/core/geometry.h"
#include "engine/core/mono_bitmap.h"
#include "engine/recognition/grey_features.h"
#include "engine/scan/ink_levels.h"
#include "engine/scan/region.h"
#include "engine/scan/threshold.h"

namespace zor {

// The grey or colour pages whose ink by brightness a window shows and
// edits in place. The window's picture is its own (its tools change it
// pixel by pixel and its undo step swaps it whole), so instead of following
// every edit the grey page is matched to the picture when a character is
// measured: a kept page fits while the picture has its size and holds no
// black pixel its ink lacks. The eraser and the filter that keeps black
// only take ink away, so they keep the fit, and what they took away reads
// as paper on the grey page too; any edit that adds or moves ink (the turn
// tool, an inverting filter click, the wand's colour key) ends it, and the
// character is counted in black and white instead.
//
// Two pages are kept, newest first: the current one and the one the undo
// step can bring back (Black and white, then Straighten, then Undo).
class TGreyOriginals {
 public:
  struct TPage {
    ColourBitmap grey;
    MonoBitmap ink;  // as made from grey by brightness
    TInkLevels levels;
    ThresholdChoice choice;
    ThresholdReport used;
  };

  // Makes the ink of page by brightness and keeps both; returns the ink.
  const MonoBitmap& Add(ColourBitmap page, const ThresholdChoice& choice);
  void Clear() { pages_.clear(); }
  bool Empty() const { return pages_.empty(); }

  // The newest kept page that fits picture inside area (right and bottom
  // exclusive, clipped; the whole picture for nullptr); nullptr when none.
  const TPage* Fitting(const MonoBitmap& picture, const TRect* area = nullptr) const;

  // The grey features of the selection on the page that fits the picture
  // around it; none when no page fits or the selection holds no shape.
  std::optional<TGreyFeatures> Features(const MonoBitmap& picture, const TRegion& selection);

  // Straightening a picture that fits a kept page over its whole area: the
  // grey page, with what was erased made paper, turned by theta as grey
  // (TurnGreyBy) and its ink made anew with the same choice; both are kept
  // and the ink returned. None when no page fits: the picture is then
  // turned as black and white.
  std::optional<MonoBitmap> Turned(const MonoBitmap& picture, double theta);

 private:
  static constexpr std::size_t kKept = 2;
  // The index of the newest fitting page; pages_.size() for none.
  std::size_t FittingIndex(const MonoBitmap& picture, const TRect* area) const;
  std::deque<TPage> pages_;
};

}  // namespace zor
