// Automatic marking on real type: lines set by FreeType four times finer,
// averaged down to grey as a scanner or a PDF renderer gives them, made
// black and white by Otsu's threshold, then found and named.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/colour_bitmap.h"
#include "engine/scan/glyph_finder.h"
#include "engine/scan/text_alignment.h"
#include "engine/scan/text_segmentation.h"
#include "engine/scan/threshold.h"
#include "platform/fonts/ft_rasteriser.h"

namespace zor {
namespace {

constexpr int kFine = 4;  // rendering pixels per page pixel

// The name becomes part of the test name, so it must be unique and hold only characters GoogleTest
// accepts there.
struct RenderCase {
  std::string name;
  std::string file;
  int em;  // page pixels
};

struct Line {
  MonoBitmap page;
  // Blanks have no entry, so index k counts non-blank characters only, as the alignment's
  // characters are expected to.
  std::vector<double> left, right;  // page x of each character's advance box
};

// Works in fine pixels until the averaging: for em 24 the margin is 96 fine pixels and the bitmap
// 384 high, which becomes a page 96 high. The failed-font check is an EXPECT because an ASSERT
// cannot be used in a function that returns a value.
Line Render(const RenderCase& c, const std::string& text) {
  FreeTypeRasteriser r(std::vector<InstalledFace>{});
  EXPECT_TRUE(r.SelectFontFile(c.file, 0, FontSize{FontSize::Kind::EmHeight, c.em * kFine}));
  const int margin = c.em;
  MonoBitmap fine(r.TextWidth(text) + 2 * margin * kFine, 2 * c.em * kFine + 2 * margin * kFine);
  r.DrawText(fine, margin * kFine, margin * kFine, text);
  // Division drops up to three fine columns at the right, which fall in the blank margin.
  const int w = fine.width() / kFine, h = fine.height() / kFine;
  ColourBitmap grey(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int ink = 0;
      for (int dy = 0; dy < kFine; ++dy)
        for (int dx = 0; dx < kFine; ++dx) ink += fine.isBlack(x * kFine + dx, y * kFine + dy);
      // Ink runs from 0 to 16; a half-covered pixel has 8 and gets 255 - 127 = 128.
      const int level = 255 - 255 * ink / (kFine * kFine);
      grey.setPixel(x, y, MakeRgb(level, level, level));
    }
  Line line;
  line.page = Binarise(grey, OtsuThreshold(grey));
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == ' ') continue;
    // Dividing as double keeps quarter-pixel positions that integer division would lose.
    line.left.push_back((margin * kFine + r.TextWidth(text.substr(0, k))) / double(kFine));
    line.right.push_back((margin * kFine + r.TextWidth(text.substr(0, k + 1))) / double(kFine));
  }
  return line;
}

class RealType : public ::testing::TestWithParam<RenderCase> {};

// Includes characters drawn in separate parts, such as i, j, the semicolon and the double quote,
// which must each end up as one glyph.
const std::string kText = "The quick brown fox jumps over 1,357 lazy dogs; it's \"vivid\" (rigid)!";

TEST_P(RealType, EveryCharacterNamesItsGlyph) {
  const Line line = Render(GetParam(), kText);
  const TFoundGlyphs found = FindGlyphs(line.page);
  ASSERT_EQ(found.lines.size(), 1u);
  const TTextAlignment a = AlignText(found, kText);
  // The loop uses k in both lists, so their sizes must agree first.
  ASSERT_EQ(a.chars.size(), line.left.size());
  for (std::size_t k = 0; k < a.chars.size(); ++k) {
    // A negative index means no glyph was named, and must stop the test before it is used as a
    // subscript.
    ASSERT_GE(a.chars[k].glyph, 0) << k << " '" << a.chars[k].character << "'";
    const TRect& b = a.glyphs[std::size_t(a.chars[k].glyph)].box;
    const double centre = 0.5 * (b.Left + b.Right);
    // The glyph's centre may lie up to one page pixel outside the advance box, which leaves room
    // for rounding and slanted type.
    EXPECT_GE(centre, line.left[k] - 1) << k << " '" << a.chars[k].character << "'";
    EXPECT_LE(centre, line.right[k] + 1) << k << " '" << a.chars[k].character << "'";
  }
}

// Without any text, the glyphs found are nearer the count of characters
// than the 4-connected components with dots joined were.
TEST_P(RealType, GlyphsAreFoundWithoutText) {
  const Line line = Render(GetParam(), kText);
  const long count = long(line.left.size());
  const long found = long(FindGlyphs(line.page).glyphs.size());
  const long before = long(SegmentCharacters(line.page).size());
  EXPECT_LE(std::labs(found - count), std::labs(before - count)) << found << " " << before;
  // The text has 58 non-blank characters, so at most 7 glyphs too many or too few are accepted.
  EXPECT_LE(std::labs(found - count), count / 8) << found;
}

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const std::string kUrw = "/usr/share/fonts/opentype/urw-base35/";

// Both tests run for each font and size; the files must be installed at these paths.
INSTANTIATE_TEST_SUITE_P(
    Fonts, RealType,
    ::testing::Values(RenderCase{"DejaVuSans24", kDejaVu + "DejaVuSans.ttf", 24},
                      RenderCase{"DejaVuSerif24", kDejaVu + "DejaVuSerif.ttf", 24},
                      RenderCase{"NimbusRoman24", kUrw + "NimbusRoman-Regular.otf", 24},
                      RenderCase{"NimbusRoman48", kUrw + "NimbusRoman-Regular.otf", 48},
                      RenderCase{"NimbusSans24", kUrw + "NimbusSans-Regular.otf", 24},
                      RenderCase{"BookmanLight24", kUrw + "URWBookman-Light.otf", 24},
                      RenderCase{"P052Italic48", kUrw + "P052-Italic.otf", 48}),
    [](const ::testing::TestParamInfo<RenderCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zor
