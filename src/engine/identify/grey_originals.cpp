/*
 * Keeps grey pages beside the ink made from them and finds the page a picture still belongs to by
 * comparing pixels. Add puts a page at the front; Features and Turned search from there and work
 * on the first that fits. While they measure or turn, erased ink is painted over in the kept page
 * itself and then restored, so neither can be const and a page must not be dropped in between.
 */
#include "engine/identify/grey_originals.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/colour.h"
#include "engine/scan/grey_turn.h"

namespace zor {

namespace {

// The measured area: the selection and its fringe, with a pixel to spare.
constexpr int kAroundSelection = 2;

// A rectangle wholly outside comes out with its edges crossed, and loops over it do nothing.
TRect Clipped(const TRect& r, int width, int height) {
  return {std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, width), std::min(r.Bottom, height)};
}

Rgb PaperOf(const TInkLevels& levels) {
  const int v = std::clamp(static_cast<int>(std::lround(levels.paper)), 0, 255);
  return MakeRgb(v, v, v);
}

// Grey pixels whose ink the picture no longer holds read as paper while
// one of these lives; it puts them back as they were, also on failure.
class ErasedAsPaper {
 public:
  ErasedAsPaper(TGreyOriginals::TPage& page, const MonoBitmap& picture, const TRect& area)
      : grey_(page.grey) {
    const Rgb paper = PaperOf(page.levels);
    for (int y = area.Top; y < area.Bottom; ++y)
      for (int x = area.Left; x < area.Right; ++x)
        if (page.ink.isBlack(x, y) && !picture.isBlack(x, y)) {
          // The colour is saved before it is painted over; each pixel is visited once, so the
          // order of restoring does not matter.
          saved_.push_back({x, y, grey_.pixel(x, y)});
          grey_.setPixel(x, y, paper);
        }
  }
  ~ErasedAsPaper() {
    for (const Saved& s : saved_) grey_.setPixel(s.x, s.y, s.colour);
  }
  ErasedAsPaper(const ErasedAsPaper&) = delete;
  ErasedAsPaper& operator=(const ErasedAsPaper&) = delete;

 private:
  struct Saved {
    int x, y;
    Rgb colour;
  };
  ColourBitmap& grey_;
  std::vector<Saved> saved_;
};

bool Fits(const TGreyOriginals::TPage& page, const MonoBitmap& picture, const TRect& area) {
  // Sizes are compared first, as the loops read both bitmaps at the same positions.
  if (picture.width() != page.ink.width() || picture.height() != page.ink.height()) return false;
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x)
      if (picture.isBlack(x, y) && !page.ink.isBlack(x, y)) return false;
  return true;
}

}  // namespace

// The reference points into the front page. It stays good until that page is dropped, by two
// further calls or by Clear.
const MonoBitmap& TGreyOriginals::Add(ColourBitmap page, const ThresholdChoice& choice) {
  TPage kept;
  kept.ink = MakeInk(page, choice, &kept.used);
  kept.levels = EstimateInkLevels(page);
  kept.choice = choice;
  // Moved last, because the ink and the levels above are made from page.
  kept.grey = std::move(page);
  pages_.push_front(std::move(kept));
  while (pages_.size() > kKept) pages_.pop_back();
  return pages_.front().ink;
}

std::size_t TGreyOriginals::FittingIndex(const MonoBitmap& picture, const TRect* area) const {
  const TRect whole{0, 0, picture.width(), picture.height()};
  const TRect a = area ? Clipped(*area, picture.width(), picture.height()) : whole;
  std::size_t k = 0;
  while (k < pages_.size() && !Fits(pages_[k], picture, a)) ++k;
  return k;
}

const TGreyOriginals::TPage* TGreyOriginals::Fitting(const MonoBitmap& picture, const TRect* area) const {
  const std::size_t k = FittingIndex(picture, area);
  return k < pages_.size() ? &pages_[k] : nullptr;
}

std::optional<TGreyFeatures> TGreyOriginals::Features(const MonoBitmap& picture, const TRegion& selection) {
  if (selection.isEmpty()) return std::nullopt;
  TRect area = selection.bounds();
  // A selection from 10 to 20 is checked and measured over 8 to 22, so ink added farther off does
  // not cost it its grey features.
  area = Clipped({area.Left - kAroundSelection, area.Top - kAroundSelection, area.Right + kAroundSelection,
                  area.Bottom + kAroundSelection},
                 picture.width(), picture.height());
  const std::size_t k = FittingIndex(picture, &area);
  if (k == pages_.size()) return std::nullopt;
  TPage& page = pages_[k];
  const ErasedAsPaper erased(page, picture, area);
  TGreyFeatures f = GreyCharacterFeatures(page.grey, selection, page.levels);
  if (!f.ok) return std::nullopt;
  return f;
}

std::optional<MonoBitmap> TGreyOriginals::Turned(const MonoBitmap& picture, double theta) {
  const std::size_t k = FittingIndex(picture, nullptr);
  if (k == pages_.size()) return std::nullopt;
  TPage& page = pages_[k];
  ColourBitmap turned;
  {
    // The block ends the painting before Add runs: Add may drop this very page, and the destructor
    // would then write into a page that is gone.
    const ErasedAsPaper erased(page, picture, {0, 0, picture.width(), picture.height()});
    turned = TurnGreyBy(page.grey, theta);
  }
  const ThresholdChoice choice = page.choice;
  return Add(std::move(turned), choice);
}

}  // namespace zor
