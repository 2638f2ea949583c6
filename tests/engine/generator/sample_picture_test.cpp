#include "engine/generator/sample_picture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/errors.h"
#include "fake_rasteriser.h"

namespace zor {
namespace {

using test::FakeGlyph;
using test::FakeRasteriser;

const std::string kAll = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Every character 10 wide with a 4 x 20 bar at its left, except the given ones.
FakeRasteriser::Font& AddFont(FakeRasteriser& r, const std::map<char, int>& widths, char style = ' ') {
  auto& f = r.AddFont("Sample", style);
  for (char c : kAll) {
    const auto it = widths.find(c);
    f.glyphs[c] = FakeGlyph{it == widths.end() ? 10 : it->second, {{0, 2, 4, 22}}};
  }
  return f;
}

struct SplitCase {
  const char* label;
  std::map<char, int> widths;
  std::array<std::string, 5> lines;
};

const SplitCase kSplits[] = {
    // Equal widths: letters move until the first line is no longer narrower.
    {"even", {},
     {"ABCDEFGHIJKLM", "NOPQRSTUVWXYZ", "abcdefghijklm", "nopqrstuvwxyz", "0123456789"}},
    // A wide first line keeps its nine letters.
    {"wide start", {{'A', 200}, {'a', 91}},
     {"ABCDEFGHI", "JKLMNOPQRSTUVWXYZ", "abcdefghi", "jklmnopqrstuvwxyz", "0123456789"}},
    // A wide j: the lower lines meet at equal width (140 vs 140) one letter early.
    {"wide j", {{'j', 30}},
     {"ABCDEFGHIJKLM", "NOPQRSTUVWXYZ", "abcdefghijkl", "mnopqrstuvwxyz", "0123456789"}},
    // A huge last letter empties the second line.
    {"huge Z", {{'Z', 1000}},
     {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "", "abcdefghijklm", "nopqrstuvwxyz", "0123456789"}},
};

class SampleSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SampleSplitTest, LinesBalanceByWidth) {
  FakeRasteriser r;
  AddFont(r, GetParam().widths);
  ASSERT_TRUE(r.SelectFont("Sample", ' ', {}));
  EXPECT_EQ(SampleLines(r), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, SampleSplitTest, ::testing::ValuesIn(kSplits), [](const auto& info) {
  std::string n = info.param.label;
  for (char& c : n)
    if (c == ' ') c = '_';
  return n;
});

TEST(SamplePictureTest, PictureHoldsTheFiveLinesAtTheirPlaces) {
  FakeRasteriser r;
  AddFont(r, {{'0', 90}}, '3');
  const MonoBitmap pic = RenderFontSample(r, "Sample", '3');
  ASSERT_EQ(r.selects.size(), 1u);
  EXPECT_EQ(r.selects[0].kind, FontSize::Kind::EmHeight);
  EXPECT_EQ(r.selects[0].pixels, 37);  // 28 points at 96 dpi, rounded

  // Widest line: the digits, 90 + 9 * 10.
  EXPECT_EQ(pic.width(), 180 + 20);
  EXPECT_EQ(pic.height(), 200);
  const int ys[] = {10, 46, 82, 118, 154};
  ASSERT_EQ(r.draws.size(), 5u);
  const auto lines = SampleLines(r);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(r.draws[i].x, 10);
    EXPECT_EQ(r.draws[i].y, ys[i]);
    EXPECT_EQ(r.draws[i].text, lines[i]);
    // The first bar of each line, and paper just above it.
    EXPECT_TRUE(pic.isBlack(10, ys[i] + 2));
    EXPECT_TRUE(pic.isBlack(13, ys[i] + 21));
    EXPECT_FALSE(pic.isBlack(10, ys[i] + 1));
    EXPECT_FALSE(pic.isBlack(14, ys[i] + 2));
  }
  // Nothing else: 5 lines of 13/13/13/13/10 bars of 4 x 20.
  std::size_t bars = 0;
  for (const auto& l : lines) bars += l.size();
  EXPECT_EQ(pic.countBlack(), bars * 80);
}

TEST(SamplePictureTest, StyleOutsideTheTableDrawsRegularAndUnknownFontThrows) {
  FakeRasteriser r;
  AddFont(r, {});
  EXPECT_FALSE(RenderFontSample(r, "Sample", 'x').empty());
  EXPECT_THROW(RenderFontSample(r, "Sample", '1'), ZorError);
  EXPECT_THROW(RenderFontSample(r, "Other", ' '), ZorError);
}

}  // namespace
}  // namespace zor
