#include "engine/scan/text_alignment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "glyph_test_page.h"

namespace zor {
namespace {

using testing_page::LetterPage;

// Draws a word of block letters from x on base line 100 and returns the x
// after it; letters are 6 pixels apart.
int Word(LetterPage& p, int x, const std::string& letters) {
  for (char c : letters) {
    if (c == 'o') p.o(x, 100), x += 36;
    else if (c == 'l') p.l(x, 100), x += 16;
    else if (c == 'n') p.n(x, 100), x += 38;
    else if (c == 'i') p.i(x, 100), x += 16;
  }
  return x;
}

// The page glyph that each character names, -1 for none.
std::vector<int> Named(const TFoundGlyphs& found, const TTextAlignment& a) {
  std::vector<int> out;
  for (const TAlignedChar& c : a.chars) {
    int page = -1;
    if (c.glyph >= 0)
      for (std::size_t k = 0; k < found.glyphs.size(); ++k)
        if (found.glyphs[k].box == a.glyphs[std::size_t(c.glyph)].box) page = int(k);
    out.push_back(page);
  }
  return out;
}

void ExpectConsistent(const TTextAlignment& a) {
  ASSERT_EQ(a.glyphChar.size(), a.glyphs.size());
  int matched = 0;
  for (std::size_t c = 0; c < a.chars.size(); ++c) {
    if (a.chars[c].glyph < 0) continue;
    ++matched;
    EXPECT_EQ(a.glyphChar[std::size_t(a.chars[c].glyph)], int(c));
  }
  EXPECT_EQ(matched, a.matched);
}

TEST(AlignText, OneGlyphPerCharacterNamesThemInOrder) {
  LetterPage p;
  int x = Word(p, 20, "loon");
  Word(p, x + 30, "nol");
  const TFoundGlyphs found = FindGlyphs(p.page);
  ASSERT_EQ(found.glyphs.size(), 7u);
  const TTextAlignment a = AlignText(found, "loon  nol\n");
  ExpectConsistent(a);
  EXPECT_EQ(a.matched, 7);
  EXPECT_EQ(Named(found, a), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(a.chars[4].character, "n");
  EXPECT_TRUE(a.chars[4].spaceBefore);
  EXPECT_FALSE(a.chars[5].spaceBefore);
}

// Faults the alignment tolerates, as a table: the page's words, the text,
// and the page glyph each character should name (-1: none).
struct FaultCase {
  std::string name;
  std::vector<std::string> words;
  void (*extra)(LetterPage&);
  std::string text;
  std::vector<int> named;
};

class AlignmentFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(AlignmentFaults, NameTheRestRight) {
  const FaultCase& c = GetParam();
  LetterPage p;
  int x = 20;
  for (const std::string& w : c.words) x = Word(p, x, w) + 30;
  if (c.extra) c.extra(p);
  const TFoundGlyphs found = FindGlyphs(p.page);
  const TTextAlignment a = AlignText(found, c.text);
  ExpectConsistent(a);
  EXPECT_EQ(Named(found, a), c.named);
}

INSTANTIATE_TEST_SUITE_P(
    AlignText, AlignmentFaults,
    ::testing::Values(
        // A blot between two words that the text does not name.
        FaultCase{"ExtraGlyph", {"lon", "nol"}, [](LetterPage& p) { p.box(116, 70, 124, 78); }, "lon nol",
                  {0, 1, 2, 4, 5, 6}},
        // A letter the page lacks (cut off, or a typing slip).
        FaultCase{"MissingGlyph", {"oo", "noo"}, nullptr, "oo nloo", {0, 1, 2, -1, 3, 4}}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// Like letters throughout: only the blank tells in which word the letter
// the page lacks was.
TEST(AlignText, TheBlankTellsWhichWordLacksALetter) {
  LetterPage p;
  Word(p, Word(p, 20, "oo") + 30, "ooo");
  const TFoundGlyphs found = FindGlyphs(p.page);
  ASSERT_EQ(found.glyphs.size(), 5u);
  const std::vector<int> named = Named(found, AlignText(found, "ooo ooo"));
  ASSERT_EQ(named.size(), 6u);
  EXPECT_EQ(std::vector<int>(named.begin() + 3, named.end()), (std::vector<int>{2, 3, 4}));
  std::vector<int> first(named.begin(), named.begin() + 3);
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<int>{-1, 0, 1}));
}

TEST(AlignText, GlyphsThatTouchAreCutForTheirCharacters) {
  LetterPage p;
  int x = Word(p, 20, "lo");
  p.o(x, 100);
  p.box(x + 30, 78, x + 36, 82);  // a bridge to the next letter
  p.l(x + 36, 100);
  Word(p, x + 76, "on");
  const TFoundGlyphs found = FindGlyphs(p.page);
  ASSERT_EQ(found.glyphs.size(), 5u);
  const TTextAlignment a = AlignText(found, "loolon");
  ExpectConsistent(a);
  ASSERT_EQ(a.matched, 6);
  ASSERT_EQ(a.glyphs.size(), 6u);
  const TSegmentedGlyph& o = a.glyphs[std::size_t(a.chars[2].glyph)];
  const TSegmentedGlyph& l = a.glyphs[std::size_t(a.chars[3].glyph)];
  EXPECT_TRUE(o.cut);
  EXPECT_TRUE(l.cut);
  EXPECT_EQ(o.box.Left, x);
  EXPECT_NEAR(o.box.Right, x + 33, 3);
  EXPECT_EQ(l.box.Right, x + 46);
  EXPECT_FALSE(a.glyphs[std::size_t(a.chars[4].glyph)].cut);
}

TEST(AlignText, PiecesOfOneLetterAreJoined) {
  LetterPage p;
  int x = Word(p, 20, "lo");
  // An "o" broken at its thin top and bottom into two halves.
  p.box(x, 60, x + 14, 100);
  p.page.fillRect(x + 8, 68, x + 14, 92, false);
  p.box(x + 16, 60, x + 30, 100);
  p.page.fillRect(x + 16, 68, x + 22, 92, false);
  Word(p, x + 36, "ln");
  const TFoundGlyphs found = FindGlyphs(p.page);
  ASSERT_EQ(found.glyphs.size(), 6u);
  const TTextAlignment a = AlignText(found, "lool n");
  ExpectConsistent(a);
  EXPECT_EQ(a.matched, 5);
  ASSERT_EQ(a.glyphs.size(), 5u);
  const TSegmentedGlyph& o = a.glyphs[std::size_t(a.chars[2].glyph)];
  EXPECT_EQ(o.box, (TRect{x, 60, x + 30, 100}));
  EXPECT_EQ(o.seeds.size(), 2u);
  EXPECT_FALSE(o.cut);
}

// Three like glyphs for two characters: which one is left out, only the
// reader's hint can say.
TEST(AlignText, OcrHintsTellWhichGlyphToLeaveOut) {
  LetterPage p;
  Word(p, 20, "ooo");
  const TFoundGlyphs found = FindGlyphs(p.page);
  ASSERT_EQ(found.glyphs.size(), 3u);
  for (int skipped = 0; skipped < 3; ++skipped) {
    TAlignmentOptions options;
    for (int k = 0; k < 3; ++k)
      options.symbols.push_back({found.glyphs[std::size_t(k)].box, k == skipped ? "c" : "o", 0.9});
    const TTextAlignment a = AlignText(found, "oo", options);
    ExpectConsistent(a);
    std::vector<int> want;
    for (int k = 0; k < 3; ++k)
      if (k != skipped) want.push_back(k);
    EXPECT_EQ(Named(found, a), want) << skipped;
  }
}

TEST(AlignText, NothingToAlign) {
  LetterPage p;
  Word(p, 20, "lon");
  const TFoundGlyphs found = FindGlyphs(p.page);
  const TTextAlignment noText = AlignText(found, " \n\t");
  EXPECT_EQ(noText.matched, 0);
  EXPECT_TRUE(noText.chars.empty());
  EXPECT_EQ(noText.glyphs.size(), 3u);
  EXPECT_EQ(noText.glyphChar, (std::vector<int>{-1, -1, -1}));
  const TTextAlignment noGlyphs = AlignText(TFoundGlyphs{}, "lon");
  EXPECT_EQ(noGlyphs.matched, 0);
  ASSERT_EQ(noGlyphs.chars.size(), 3u);
  for (const auto& c : noGlyphs.chars) EXPECT_EQ(c.glyph, -1);
}

TEST(AlignText, CharactersAreCodePoints) {
  const TTextAlignment a = AlignText(TFoundGlyphs{}, "d\xC3\xA9j\xC3\xA0 vu\xE2\x80\x99");
  ASSERT_EQ(a.chars.size(), 7u);
  EXPECT_EQ(a.chars[1].character, "\xC3\xA9");
  EXPECT_EQ(a.chars[6].character, "\xE2\x80\x99");
  EXPECT_TRUE(a.chars[4].spaceBefore);
}

}  // namespace
}  // namespace zor
