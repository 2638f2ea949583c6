/*
 * Checks the store that keeps grey pages beside the black-and-white pictures made from them.
 * Adding a page returns its ink, and a picture later finds its page again by size and by having no
 * ink that the page's own ink lacks. Features are then measured on the grey, with erased ink read
 * as paper. The tests work out the expected values separately, from the grey page, its ink levels
 * and the edited picture. They also cover how many pages are kept and what straightening adds.
 */
#include "engine/identify/grey_originals.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/picture.h"
#include "engine/scan/grey_turn.h"
#include "engine/scan/wand.h"
#include "support/grey_page_fixture.h"

namespace zor {
namespace {

using testing::GreyPage;
using testing::MakeGreyPage;
using testing::Rect;
using testing::Ring;
using testing::Union;

// A ring (an "o", 16..40 x 10..34) and a bar beside it (48..54 x 10..34).
GreyPage OAndBar() { return MakeGreyPage(64, 44, Union(Ring(28, 22, 12, 7.5), Rect(48, 10, 54, 34))); }

// Returns an empty region where the wand finds nothing, so callers test isEmpty() before they use
// it.
TRegion Wand(const MonoBitmap& ink, int x, int y) {
  Picture p(ink);
  const std::optional<TRegion> r = WandRegion(p, x, y);
  return r ? *r : TRegion();
}

// The page with the pixels that are ink in `ink` but not in `picture` made
// paper: what the grey page says once the eraser took them away.
ColourBitmap ErasedGrey(const ColourBitmap& grey, const MonoBitmap& ink, const MonoBitmap& picture,
                        const TInkLevels& levels) {
  ColourBitmap out = grey;
  // The paper level is a fraction, and a pixel needs a whole grey value. The same value in all
  // three channels keeps the pixel neutral.
  const int v = int(std::lround(levels.paper));
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x)
      if (ink.isBlack(x, y) && !picture.isBlack(x, y)) out.setPixel(x, y, MakeRgb(v, v, v));
  return out;
}

TEST(GreyOriginals, TheInkIsMadeByBrightnessAndMeasuresAsTheWholeGreyPage) {
  const GreyPage g = OAndBar();
  TGreyOriginals originals;
  EXPECT_TRUE(originals.Empty());
  const MonoBitmap ink = originals.Add(g.page, ThresholdChoice{});
  EXPECT_EQ(ink, MakeInk(g.page, ThresholdChoice{}));
  const TGreyOriginals::TPage* page = originals.Fitting(ink);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->grey, g.page);
  const TInkLevels levels = EstimateInkLevels(g.page);
  EXPECT_EQ(page->levels.paper, levels.paper);
  EXPECT_EQ(page->levels.ink, levels.ink);
  // One seed on the left edge of the ring, one inside the bar, so that a round and a straight
  // shape are both measured.
  for (const TPoint seed : {TPoint{16, 22}, TPoint{50, 20}}) {
    const TRegion region = Wand(ink, seed.x, seed.y);
    ASSERT_FALSE(region.isEmpty());
    const std::optional<TGreyFeatures> f = originals.Features(ink, region);
    ASSERT_TRUE(f.has_value());
    // The expected features use the levels of the whole page, not levels estimated again from the
    // region alone.
    const TGreyFeatures whole = GreyCharacterFeatures(g.page, region, levels);
    EXPECT_EQ(f->features, whole.features) << seed.x;
    EXPECT_EQ(f->inkBox.width(), whole.inkBox.width());
  }
  EXPECT_FALSE(originals.Features(ink, TRegion()).has_value());
}

// What an edit of the black-and-white picture leaves of the grey page.
TEST(GreyOriginals, EditsThatOnlyTakeInkAwayKeepTheGreyPageAndReadAsPaper) {
  const GreyPage g = OAndBar();
  const struct Case {
    const char* name;
    std::function<void(MonoBitmap&)> edit;
    // True when the edited picture has no ink outside the original ink. The third rectangle lies
    // in the ring's hole, which reaches from about 20.5 to 35.5 across, so it adds ink where the
    // page has paper.
    bool fits;
  } cases[] = {
      {"unchanged", [](MonoBitmap&) {}, true},
      {"the bar erased", [](MonoBitmap& m) { m.fillRect(46, 8, 56, 36, false); }, true},
      {"half the ring erased", [](MonoBitmap& m) { m.fillRect(28, 0, 44, 44, false); }, true},
      {"ink added inside", [](MonoBitmap& m) { m.fillRect(26, 20, 30, 24, true); }, false},
      {"turned over", [](MonoBitmap& m) {
         // Mirroring a page 64 wide sends column x to 63 - x. The bar's columns 48..53 land on
         // 10..15, left of the ring, where the original has no ink, so the page no longer fits.
         MonoBitmap turned(m.width(), m.height());
         for (int y = 0; y < m.height(); ++y)
           for (int x = 0; x < m.width(); ++x) turned.setPixel(x, y, m.isBlack(m.width() - 1 - x, y));
         m = turned;
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGreyOriginals originals;
    const MonoBitmap ink = originals.Add(g.page, ThresholdChoice{});
    // The edit works on a copy. The untouched ink is needed below to tell which pixels were
    // erased.
    MonoBitmap picture = ink;
    c.edit(picture);
    EXPECT_EQ(originals.Fitting(picture) != nullptr, c.fits);
    // A rectangle over both shapes: every pixel in it counts.
    const TRegion box = TRegion::FromRect(12, 6, 58, 38);
    const std::optional<TGreyFeatures> f = originals.Features(picture, box);
    ASSERT_EQ(f.has_value(), c.fits);
    if (!c.fits) continue;
    const TInkLevels levels = EstimateInkLevels(g.page);
    // The levels come from the page before the erasure and serve both to fill the erased pixels
    // and to measure.
    const TGreyFeatures want = GreyCharacterFeatures(ErasedGrey(g.page, ink, picture, levels), box, levels);
    EXPECT_EQ(f->features, want.features);
    // Reading the erased pixels as paper leaves the kept page as it was.
    EXPECT_EQ(originals.Fitting(ink)->grey, g.page);
  }
}

TEST(GreyOriginals, KeepsDifferentSizesApartAndTheTwoNewestPages) {
  const GreyPage a = OAndBar();
  const GreyPage b = MakeGreyPage(70, 44, Rect(10, 10, 20, 30));
  const GreyPage c = MakeGreyPage(64, 50, Rect(30, 10, 40, 40));
  TGreyOriginals originals;
  const MonoBitmap inkA = originals.Add(a.page, ThresholdChoice{});
  // A blank picture adds no ink, so only its width, one pixel too large, can rule the page out.
  EXPECT_EQ(originals.Fitting(MonoBitmap(inkA.width() + 1, inkA.height())), nullptr);
  const MonoBitmap inkB = originals.Add(b.page, ThresholdChoice{});
  ASSERT_NE(originals.Fitting(inkA), nullptr);
  EXPECT_EQ(originals.Fitting(inkA)->grey, a.page);
  EXPECT_EQ(originals.Fitting(inkB)->grey, b.page);
  // The third page pushes out the oldest, a, while b and c stay.
  const MonoBitmap inkC = originals.Add(c.page, ThresholdChoice{});
  EXPECT_EQ(originals.Fitting(inkA), nullptr) << "only the undo step's other page is kept";
  EXPECT_NE(originals.Fitting(inkB), nullptr);
  EXPECT_NE(originals.Fitting(inkC), nullptr);
  originals.Clear();
  EXPECT_TRUE(originals.Empty());
  EXPECT_EQ(originals.Fitting(inkC), nullptr);
}

TEST(GreyOriginals, StraighteningTurnsTheGreyWithItsErasuresAndKeepsTheUnturnedPage) {
  const GreyPage g = OAndBar();
  const double theta = 0.05;
  TGreyOriginals originals;
  const MonoBitmap ink = originals.Add(g.page, ThresholdChoice{});
  MonoBitmap erased = ink;
  // The rectangle is two pixels wider than the bar on each side, so no edge pixel of it is left.
  erased.fillRect(46, 8, 56, 36, false);  // the bar

  const std::optional<MonoBitmap> turned = originals.Turned(erased, theta);
  ASSERT_TRUE(turned.has_value());
  const TInkLevels levels = EstimateInkLevels(g.page);
  // Erasing comes before turning. In the other order the erased pixels would no longer lie over
  // the bar.
  const ColourBitmap turnedGrey = TurnGreyBy(ErasedGrey(g.page, ink, erased, levels), theta);
  EXPECT_EQ(*turned, MakeInk(turnedGrey, ThresholdChoice{}));
  ASSERT_NE(originals.Fitting(*turned), nullptr);
  EXPECT_EQ(originals.Fitting(*turned)->grey, turnedGrey);
  // Undo brings the picture from before back, and its grey page with it.
  ASSERT_NE(originals.Fitting(erased), nullptr);
  // The page kept for the erased picture is still the full one, bar included. The erasure is not
  // written into it but follows from the picture.
  EXPECT_EQ(originals.Fitting(erased)->grey, g.page);

  MonoBitmap inked = ink;
  // The corner is paper on the grey page, so there is no grey to turn for this ink and nothing is
  // returned.
  inked.fillRect(0, 0, 4, 4, true);
  EXPECT_FALSE(originals.Turned(inked, theta).has_value()) << "ink the grey page lacks";
}

}  // namespace
}  // namespace zor
