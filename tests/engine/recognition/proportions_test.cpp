#include "engine/recognition/proportions.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace zor {
namespace {

// A font whose glyphs are given as (width, top, bottom) at the generator's
// size; the cap height is that of "H".
TFontProportions Font(const std::map<char, TGlyphProportion>& glyphs) {
  TFontProportions p;
  for (const auto& [c, g] : glyphs) p.glyphs[std::size_t(CharIndex(c))] = g;
  p.capHeight = std::int16_t(p.glyphs[std::size_t(CharIndex('H'))].height());
  return p;
}

// "H", "x", "n", "l": cap height 350, x-height 250 or another, ascender 380.
TFontProportions Design(int xHeight, int nWidth = 230) {
  return Font({{'H', {300, 100, 450}},
               {'x', {240, std::int16_t(450 - xHeight), 450}},
               {'n', {std::int16_t(nWidth), std::int16_t(450 - xHeight), 450}},
               {'l', {60, 70, 450}}});
}

// The font's boxes as a page shows them, at `scale` page pixels per
// generator pixel.
std::vector<TMarkedBox> Page(const TFontProportions& f, const char* chars, double scale) {
  std::vector<TMarkedBox> out;
  for (const char* c = chars; *c; ++c) {
    const TGlyphProportion& g = f.glyphs[std::size_t(CharIndex(*c))];
    out.push_back({CharIndex(*c), g.width * scale, g.height() * scale});
  }
  return out;
}

TEST(ProportionMismatch, NoneForTheFontsOwnBoxesAtAnyScale) {
  const TFontProportions f = Design(250);
  for (double scale : {0.03, 0.05, 0.2, 1.0}) {
    const auto m = ProportionMismatch(f, Page(f, "Hxnl", scale));
    ASSERT_TRUE(m.has_value());
    EXPECT_NEAR(*m, 0.0, 1e-12) << scale;
  }
  // Only some of the characters marked: the others are not needed.
  EXPECT_NEAR(*ProportionMismatch(f, Page(f, "xl", 0.04)), 0.0, 1e-12);
}

// Another x-height, another width of "n": the further from the page, the
// larger the mismatch; the same at every scale of the page.
TEST(ProportionMismatch, GrowsWithTheDifferenceAndIgnoresThePagesScale) {
  const std::vector<TMarkedBox> page = Page(Design(250), "Hxnl", 0.04);
  const double near = *ProportionMismatch(Design(260), page);
  const double far = *ProportionMismatch(Design(290), page);
  EXPECT_GT(near, 0.0);
  EXPECT_GT(far, near);
  EXPECT_GT(*ProportionMismatch(Design(250, 260), page), 0.0);
  EXPECT_NEAR(*ProportionMismatch(Design(290), Page(Design(250), "Hxnl", 0.11)), far, 1e-12);
  // In units of the cap height: an x-height off by a tenth of the cap height
  // on one of two heights and widths is a mismatch of that order.
  const double tenth = *ProportionMismatch(Design(285), Page(Design(250), "Hx", 0.04));
  EXPECT_GT(tenth, 0.02);
  EXPECT_LT(tenth, 0.1);
}

TEST(ProportionMismatch, UnknownWithoutProportionsOrWithFewerThanTwoCharacters) {
  const TFontProportions f = Design(250);
  EXPECT_FALSE(ProportionMismatch(TFontProportions{}, Page(f, "Hxnl", 0.04)));
  EXPECT_FALSE(ProportionMismatch(f, Page(f, "H", 0.04)));
  EXPECT_FALSE(ProportionMismatch(f, {}));
  // Characters the font lacks, or no character at all, do not count.
  std::vector<TMarkedBox> page = Page(f, "H", 0.04);
  page.push_back({CharIndex('q'), 10, 12});
  page.push_back({-1, 10, 12});
  page.push_back({kCharCount, 10, 12});
  EXPECT_FALSE(ProportionMismatch(f, page));
}

TConclusion Conclusion(const std::vector<TConclusionEntry>& entries) {
  TConclusion c;
  c.Count = std::int16_t(entries.size());
  c.CharsWithHits = 4;
  for (std::size_t i = 0; i < entries.size(); ++i) c.Entries[i] = entries[i];
  return c;
}

class NearTies : public ::testing::Test {
 protected:
  std::map<std::int32_t, TFontProportions> fonts{
      {10, Design(270)}, {11, Design(300)}, {12, Design(250)}, {13, Design(250)}, {14, Design(251)}};
  TProportionLookup lookup = [this](std::int32_t f) -> std::optional<TFontProportions> {
    auto it = fonts.find(f);
    if (it == fonts.end()) return std::nullopt;
    return it->second;
  };
  std::vector<TMarkedBox> page = Page(Design(250), "Hxnl", 0.04);
  // Ties ordered by proportion alone: a weight that dwarfs the distances.
  static TProportionOrder byProportion(double margin) { return {margin, 1e6}; }
};

TEST_F(NearTies, TiesWithinTheMarginGoByProportion) {
  TConclusion c = Conclusion({{10, 0.050, 4, 0}, {11, 0.052, 4, 1}, {12, 0.056, 4, 1}, {13, 0.090, 4, 2}});
  EXPECT_TRUE(OrderNearTiesByProportions(c, lookup, page, byProportion(0.01)));
  // 12 fits the page, 10 less, 11 least; 13 fits too, but is no near tie.
  // Each entry keeps its own distance and class.
  const std::vector<TConclusionEntry> expected = {
      {12, 0.056, 4, 1}, {10, 0.050, 4, 0}, {11, 0.052, 4, 1}, {13, 0.090, 4, 2}};
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(c.Entries[k], expected[k]) << k;
  EXPECT_EQ(c.Count, 4);
}

// The key weighs the distance too: a small weight lets a clearly nearer
// font stay ahead of one that fits the proportions a little better.
TEST_F(NearTies, TheWeightSetsWhatTheMismatchCountsBesideTheDistance) {
  const TConclusion start = Conclusion({{14, 0.050, 4, 0}, {12, 0.058, 4, 0}, {11, 0.059, 4, 0}});
  const double m14 = *ProportionMismatch(fonts[14], page), m11 = *ProportionMismatch(fonts[11], page);
  ASSERT_GT(m14, 0.0);
  ASSERT_GT(m11, m14);
  // Weight w moves 12 (mismatch 0) ahead of 14 once w m14 > 0.008.
  TConclusion light = start;
  EXPECT_FALSE(OrderNearTiesByProportions(light, lookup, page, {0.02, 0.5 * 0.008 / m14}));
  EXPECT_EQ(light.Entries, start.Entries);
  TConclusion heavy = start;
  EXPECT_TRUE(OrderNearTiesByProportions(heavy, lookup, page, {0.02, 2 * 0.008 / m14}));
  EXPECT_EQ(heavy.Entries[0].Font, 12);
  EXPECT_EQ(heavy.Entries[1].Font, 14);
  EXPECT_EQ(heavy.Entries[2].Font, 11);
}

TEST_F(NearTies, OnlyEntriesWithTheBestsCharacterCountAreTies) {
  TConclusion c = Conclusion({{10, 0.050, 4, 0}, {12, 0.051, 3, 1}, {11, 0.052, 4, 1}});
  const TConclusion before = c;
  // The tie group ends at the first entry of fewer characters.
  EXPECT_FALSE(OrderNearTiesByProportions(c, lookup, page, byProportion(0.01)));
  EXPECT_EQ(c.Entries, before.Entries);
}

TEST_F(NearTies, FontsOfUnknownProportionsKeepTheirPlaces) {
  TConclusion c = Conclusion({{11, 0.050, 4, 0}, {99, 0.051, 4, 0}, {10, 0.052, 4, 1}, {12, 0.053, 4, 1}});
  EXPECT_TRUE(OrderNearTiesByProportions(c, lookup, page, byProportion(0.01)));
  EXPECT_EQ(c.Entries[0].Font, 12);
  EXPECT_EQ(c.Entries[1].Font, 99);
  EXPECT_EQ(c.Entries[2].Font, 10);
  EXPECT_EQ(c.Entries[3].Font, 11);
}

TEST_F(NearTies, NothingChangesWithoutTiesOrWithoutKnowledge) {
  const TConclusion start = Conclusion({{11, 0.050, 4, 0}, {12, 0.060, 4, 0}, {10, 0.061, 4, 1}});
  // A margin smaller than the gap to the second entry: no ties.
  TConclusion c = start;
  EXPECT_FALSE(OrderNearTiesByProportions(c, lookup, page, byProportion(0.005)));
  EXPECT_EQ(c.Entries, start.Entries);
  // No lookup, no marked boxes, or a single entry.
  EXPECT_FALSE(OrderNearTiesByProportions(c, {}, page, byProportion(0.02)));
  EXPECT_FALSE(OrderNearTiesByProportions(c, lookup, {}, byProportion(0.02)));
  TConclusion one = Conclusion({{11, 0.05, 4, 0}});
  EXPECT_FALSE(OrderNearTiesByProportions(one, lookup, page, byProportion(0.02)));
  EXPECT_EQ(c.Entries, start.Entries);
  // Ties already in the order of their proportions stay as they are, equal
  // mismatches in the order they came.
  TConclusion sorted = Conclusion({{13, 0.050, 4, 0}, {12, 0.051, 4, 0}, {14, 0.052, 4, 0}, {10, 0.053, 4, 0}});
  const TConclusion copy = sorted;
  EXPECT_FALSE(OrderNearTiesByProportions(sorted, lookup, page, byProportion(0.01)));
  EXPECT_EQ(sorted.Entries, copy.Entries);
}

}  // namespace
}  // namespace zor
