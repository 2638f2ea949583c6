/*
 * Checks FreeTypeRasteriser against figures that do not come from it: ReadMetrics opens the same
 * font with plain FreeType and returns unscaled font units, and the tests scale those by hand.
 * Text is drawn into a MonoBitmap and FindInk measures what landed there, so selection, scaling,
 * advances and clipping are judged by pixels. Most fixture tests share the pattern of SelectFont
 * first, then TextWidth or DrawText, because size and face are state held by the rasteriser. The
 * last two tests stand apart from the fixture, one running four instances in threads and one using
 * a Type 1 face without an OS/2 table.
 */
#include "platform/fonts/ft_rasteriser.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/fonts/font_catalog.h"

namespace zor {
namespace {

const std::string kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";
const std::string kSans = kDejaVuDir + "DejaVuSans.ttf";

// The files are described once, on first use. Initialising a function-local static is thread-safe
// in C++, which matters because the parallel test calls this from four threads at once.
const std::vector<InstalledFace>& DejaVuFaces() {
  static const std::vector<InstalledFace> faces = DescribeFontFiles(
      {kSans, kDejaVuDir + "DejaVuSans-Bold.ttf", kDejaVuDir + "DejaVuSans-Oblique.ttf",
       kDejaVuDir + "DejaVuSans-BoldOblique.ttf", kDejaVuDir + "DejaVuSans-ExtraLight.ttf"});
  return faces;
}

constexpr FontSize Cell(int px) { return FontSize{FontSize::Kind::CellHeight, px}; }
constexpr FontSize Em(int px) { return FontSize{FontSize::Kind::EmHeight, px}; }

// Metrics read from the font file with FreeType directly, in font units.
struct FileMetrics {
  long upem = 0, winAscent = 0, winDescent = 0;
  long capTop = 0;        // top of "H"
  long descenderBottom = 0;  // bottom of "g" (negative)
  std::vector<long> advances;  // of "A".."Z", "a".."z", "0".."9"
};

// Uses EXPECT rather than ASSERT because ASSERT can only return from a void function.
// FT_LOAD_NO_SCALE keeps every value in font units, so callers multiply by pixels and divide by
// either the cell or the em.
FileMetrics ReadMetrics(const std::string& file) {
  FileMetrics m;
  FT_Library lib;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  EXPECT_EQ(FT_New_Face(lib, file.c_str(), 0, &face), 0);
  m.upem = face->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  m.winAscent = os2->usWinAscent;
  m.winDescent = os2->usWinDescent;
  FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE);
  FT_BBox box;
  FT_Outline_Get_CBox(&face->glyph->outline, &box);
  // Must be copied before the next FT_Load_Char, which reuses the face's single glyph slot for
  // "g".
  m.capTop = box.yMax;
  FT_Load_Char(face, 'g', FT_LOAD_NO_SCALE);
  FT_Outline_Get_CBox(&face->glyph->outline, &box);
  m.descenderBottom = box.yMin;
  // The order of this string is the index into advances; TextWidthIsTheSumOfRoundedAdvances walks
  // the same string and pairs the two by position, so change both together.
  for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")) {
    FT_Fixed adv = 0;
    // With FT_LOAD_NO_SCALE the advance comes back in font units instead of 16.16 pixels.
    FT_Get_Advance(face, FT_Get_Char_Index(face, FT_ULong(c)), FT_LOAD_NO_SCALE, &adv);
    m.advances.push_back(adv);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return m;
}

struct InkBox {
  // The starting values lose against any real pixel in min and max, so the first inked pixel sets
  // all four edges. If none is found, right stays at -1 and empty() is true. Being inclusive, a
  // width is right - left + 1.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
  bool empty() const { return right < 0; }
};

InkBox FindInk(const MonoBitmap& b) {
  InkBox box;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      if (b.isBlack(x, y)) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

class DejaVuRasteriser : public ::testing::Test {
 protected:
  FreeTypeRasteriser r{DejaVuFaces()};
};

TEST_F(DejaVuRasteriser, FacesFoundByNameAndStyleOnly) {
  struct Case {
    const char* name;
    char style;
    const char* file;  // empty: refused
  } cases[] = {
      {"DejaVu Sans", ' ', "DejaVuSans.ttf"},
      {"DejaVu Sans", '1', "DejaVuSans-Bold.ttf"},
      {"DejaVu Sans", '2', "DejaVuSans-Oblique.ttf"},
      {"DejaVu Sans", '3', "DejaVuSans-BoldOblique.ttf"},
      {"dejavu sans", '1', "DejaVuSans-Bold.ttf"},
      {"DejaVu Sans Light", ' ', "DejaVuSans-ExtraLight.ttf"},
      {"DejaVu Sans Light", '1', ""},  // no bold light: no substitute either
      {"DejaVu", ' ', ""},
      {"No Such Font", ' ', ""},
      {"", ' ', ""},
  };
  for (const Case& c : cases) {
    // A new rasteriser for each case, because a refused selection keeps the former font and
    // hasFont() would then stay true from the case before.
    FreeTypeRasteriser fresh(DejaVuFaces());
    const bool found = fresh.SelectFont(c.name, c.style, Cell(512));
    EXPECT_EQ(found, c.file[0] != 0) << c.name << " '" << c.style << "'";
    if (found) {
      ASSERT_NE(fresh.selectedFace(), nullptr);
      EXPECT_EQ(fresh.selectedFace()->file, kDejaVuDir + c.file) << c.name << " '" << c.style << "'";
    } else {
      EXPECT_FALSE(fresh.hasFont());
      EXPECT_EQ(fresh.TextWidth("Hg"), 0);
    }
  }
}

// Four kinds of refusal follow a good selection: an unknown name, a zero and a negative size, and
// a missing file. Width and drawn pixels are both compared, so a change of face or of size alone
// would show.
TEST_F(DejaVuRasteriser, RefusedSelectionKeepsThePreviousFont) {
  ASSERT_TRUE(r.SelectFont("DejaVu Sans", '1', Cell(512)));
  const int width = r.TextWidth("Hamburg");
  MonoBitmap before(2000, 600);
  r.DrawText(before, 10, 10, "Hg");
  EXPECT_FALSE(r.SelectFont("No Such Font", ' ', Cell(100)));
  EXPECT_FALSE(r.SelectFont("DejaVu Sans", ' ', Cell(0)));
  EXPECT_FALSE(r.SelectFont("DejaVu Sans", ' ', Cell(-5)));
  EXPECT_FALSE(r.SelectFontFile("/nonexistent/font.ttf", 0, Cell(100)));
  EXPECT_EQ(r.TextWidth("Hamburg"), width);
  MonoBitmap after(2000, 600);
  r.DrawText(after, 10, 10, "Hg");
  EXPECT_EQ(after, before);
}

TEST_F(DejaVuRasteriser, CellHeightScalesTheWinCellToThePixels) {
  const FileMetrics m = ReadMetrics(kSans);
  const long cell = m.winAscent + m.winDescent;
  for (int px : {512, 100, 37}) {
    ASSERT_TRUE(r.SelectFont("DejaVu Sans", ' ', Cell(px)));
    // The win cell, ascent plus descent, is what fills px rows, so the em comes out as px * upem /
    // cell. With 2048 units per em and a cell of 2560, 100 pixels would give an em of 80.
    EXPECT_NEAR(r.emPixels(), double(px) * m.upem / cell, 1e-6) << px;
    EXPECT_EQ(r.ascentPixels(), int(std::floor(double(m.winAscent) * px / cell + 0.5))) << px;

    const int X = 40, Y = 30;
    // The Y spare rows above and below the cell let ink that strays out of it be seen instead of
    // being clipped away.
    MonoBitmap h(px * 2, px + 2 * Y), g(px * 2, px + 2 * Y);
    r.DrawText(h, X, Y, "H");
    r.DrawText(g, X, Y, "g");
    const InkBox hb = FindInk(h), gb = FindInk(g);
    ASSERT_FALSE(hb.empty());
    ASSERT_FALSE(gb.empty());
    // Everything lies inside the cell's rows.
    EXPECT_GE(hb.top, Y);
    // The cell covers rows Y to Y + px - 1.
    EXPECT_LT(gb.bottom, Y + px);
    // "H" stands on the baseline, its height the outline's cap height scaled.
    const double scale = double(px) / cell;
    const int baseline = Y + r.ascentPixels();
    // The baseline is the edge above row `baseline`, so the last row of "H" is one less: with Y =
    // 30 and an ascent of 80, the baseline is 110 and the ink ends in row 109.
    EXPECT_EQ(hb.bottom, baseline - 1) << px;
    EXPECT_NEAR(baseline - hb.top, m.capTop * scale, 1.0) << px;
    // Counts the rows below the baseline; descenderBottom is negative, hence the sign. One pixel
    // of tolerance covers the rounding of the outline to whole rows.
    EXPECT_NEAR(gb.bottom + 1 - baseline, -m.descenderBottom * scale, 1.0) << px;
  }
}

TEST_F(DejaVuRasteriser, EmHeightIsAPointSizeAtNinetySixDpi) {
  const FileMetrics m = ReadMetrics(kSans);
  // 28 points at 96 dpi.
  const int em = (28 * 96 + 36) / 72;
  // 28 * 96 / 72 is 37.33; adding 36, half the divisor, rounds to nearest: 2724 / 72 gives 37.
  ASSERT_EQ(em, 37);
  ASSERT_TRUE(r.SelectFont("DejaVu Sans", ' ', Em(em)));
  EXPECT_DOUBLE_EQ(r.emPixels(), 37.0);
  // For an em height the ascent is scaled by upem, not by the cell as in the test above.
  EXPECT_EQ(r.ascentPixels(), int(std::floor(double(m.winAscent) * em / m.upem + 0.5)));
  MonoBitmap h(100, 100);
  r.DrawText(h, 10, 10, "H");
  const InkBox hb = FindInk(h);
  EXPECT_EQ(hb.bottom, 10 + r.ascentPixels() - 1);
  EXPECT_NEAR(hb.bottom + 1 - hb.top, double(m.capTop) * em / m.upem, 1.0);
}

TEST_F(DejaVuRasteriser, TextWidthIsTheSumOfRoundedAdvances) {
  const FileMetrics m = ReadMetrics(kSans);
  const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int px : {512, 33}) {
    ASSERT_TRUE(r.SelectFont("DejaVu Sans", ' ', Cell(px)));
    const double scale = double(px) / (m.winAscent + m.winDescent);
    long sum = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      // Each advance is rounded by itself before summing. Two advances of 10.4 pixels make 20,
      // whereas rounding their sum would give 21.
      const long want = long(std::floor(m.advances[i] * scale + 0.5));
      EXPECT_EQ(r.TextWidth(std::string(1, chars[i])), want) << chars[i] << " at " << px;
      sum += want;
    }
    EXPECT_EQ(r.TextWidth(chars), sum) << px;
    // No kerning: "AV" is exactly "A" plus "V".
    EXPECT_EQ(r.TextWidth("AVAV"), 2 * (r.TextWidth("A") + r.TextWidth("V")));
    EXPECT_EQ(r.TextWidth(""), 0);
  }
}

TEST_F(DejaVuRasteriser, TextIsDrawnCharacterByCharacterAtTheAdvances) {
  ASSERT_TRUE(r.SelectFont("DejaVu Sans", ' ', Cell(120)));
  const std::string text = "AVTo7";
  MonoBitmap whole(800, 200), pieces(800, 200);
  r.DrawText(whole, 13, 20, text);
  int x = 13;
  // The pen moves by the rounded width of each character, so the pieces match the whole only if
  // DrawText uses the same advances as TextWidth.
  for (char c : text) {
    r.DrawText(pieces, x, 20, std::string(1, c));
    x += r.TextWidth(std::string(1, c));
  }
  EXPECT_TRUE(whole.hasInk());
  EXPECT_EQ(whole, pieces);
}

TEST_F(DejaVuRasteriser, DrawingKeepsInkAlreadyThere) {
  ASSERT_TRUE(r.SelectFont("DejaVu Sans", ' ', Cell(64)));
  MonoBitmap b(200, 100);
  b.fillRect(0, 0, 200, 3, true);
  r.DrawText(b, 5, 5, "H");
  for (int x = 0; x < 200; ++x) EXPECT_TRUE(b.isBlack(x, 1));
  // The bar alone is 200 * 3 = 600 pixels, so more than that proves the "H" was added below it.
  EXPECT_GT(b.countBlack(), 600u);
}

TEST_F(DejaVuRasteriser, OutsideTheSurfaceIsClippedNotWrapped) {
  ASSERT_TRUE(r.SelectFont("DejaVu Sans", ' ', Cell(200)));
  const int w = r.TextWidth("H");
  // Reference: the glyph wholly inside a wide surface.
  MonoBitmap full(w + 400, 300);
  r.DrawText(full, 200, 20, "H");
  const InkBox fb = FindInk(full);
  ASSERT_FALSE(fb.empty());
  const int inkWidth = fb.right - fb.left + 1;
  // The same glyph with half of its ink left of column 0, on a surface
  // whose width is a whole number of words so a wrap would land in the
  // previous row's last columns.
  const int shift = fb.left - 200 + inkWidth / 2;
  MonoBitmap cut(128, 300);
  r.DrawText(cut, -shift, 20, "H");
  for (int y = 0; y < cut.height(); ++y)
    for (int x = 0; x < cut.width(); ++x)
      ASSERT_EQ(cut.isBlack(x, y), full.isBlack(x + 200 + shift, y)) << x << "," << y;
  EXPECT_TRUE(cut.hasInk());
  // Right and bottom edges, too.
  MonoBitmap corner(64, 64);
  r.DrawText(corner, 40, 20, "H");
  // Drawn at x = 40 here and at 200 in the reference, hence the offset of 160; the rows agree
  // because both use y = 20.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(corner.isBlack(x, y), full.isBlack(x + 160, y)) << x << "," << y;
  // Far away: nothing, and no failure.
  MonoBitmap b(64, 64);
  r.DrawText(b, -100000, 0, "HHHH");
  r.DrawText(b, 0, 100000, "H");
  // Start positions close to the limits of int, with the pen still advancing over ten characters.
  r.DrawText(b, 2000000000, -2000000000, "HHHHHHHHHH");
  EXPECT_FALSE(b.hasInk());
}

TEST_F(DejaVuRasteriser, HasGlyphFollowsTheCharmap) {
  ASSERT_TRUE(r.SelectFont("DejaVu Sans", ' ', Cell(100)));
  for (char c : std::string("AZaz09"))
    EXPECT_TRUE(r.HasGlyph(c)) << c;
  EXPECT_FALSE(r.HasGlyph('\x01'));
  EXPECT_FALSE(r.HasGlyph('\x7F'));
  // Without a selected font, glyph queries answer false and drawing leaves the surface as it was.
  FreeTypeRasteriser none(DejaVuFaces());
  EXPECT_FALSE(none.HasGlyph('A'));
  MonoBitmap b(10, 10);
  none.DrawText(b, 0, 0, "A");
  EXPECT_FALSE(b.hasInk());
}

TEST_F(DejaVuRasteriser, BoldInksMoreThanRegular) {
  MonoBitmap regular(1400, 600), bold(1400, 600);
  ASSERT_TRUE(r.SelectFont("DejaVu Sans", ' ', Cell(512)));
  r.DrawText(regular, 10, 10, "Hg");
  ASSERT_TRUE(r.SelectFont("DejaVu Sans", '1', Cell(512)));
  r.DrawText(bold, 10, 10, "Hg");
  // Bold must exceed the regular ink by more than a quarter: 1000 regular pixels would need at
  // least 1251 bold ones.
  EXPECT_GT(bold.countBlack(), regular.countBlack() * 5 / 4);
}

TEST(FreeTypeRasteriserThreads, InstancesDrawTheSameInParallel) {
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  auto render = [&](MonoBitmap& out) {
    FreeTypeRasteriser r(DejaVuFaces());
    // A failed selection leaves the caller's bitmap as it was constructed. The hasInk() check
    // after the joins keeps four such blanks from passing as equal.
    if (!r.SelectFont("DejaVu Sans", '3', Cell(48))) return;
    out = MonoBitmap(r.TextWidth(text) + 20, 70);
    r.DrawText(out, 10, 10, text);
  };
  // Sized before any thread starts, so the references handed out stay valid; each thread writes
  // only its own element.
  std::vector<MonoBitmap> results(4);
  std::vector<std::thread> threads;
  for (auto& out : results) threads.emplace_back(render, std::ref(out));
  for (auto& t : threads) t.join();
  ASSERT_TRUE(results[0].hasInk());
  for (const auto& b : results) EXPECT_EQ(b, results[0]);
}

TEST(FreeTypeRasteriserType1, CellOfAFontWithoutOs2IsItsAscenderAndDescender) {
  // A Type 1 face, if one is installed (the URW base fonts are).
  const std::vector<InstalledFace> faces =
      DescribeFontFiles({"/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb",
                         "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"});
  if (faces.empty()) GTEST_SKIP() << "no Type 1 Nimbus Sans installed";
  const InstalledFace& f = faces.front();
  EXPECT_EQ(f.format, "Type 1");
  EXPECT_TRUE(f.vendorId.empty());
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, f.file.c_str(), 0, &face), 0);
  // FreeType gives the descender as a negative number; negated, asc + desc is the height of the
  // cell.
  const long asc = face->ascender, desc = -face->descender;
  FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE);
  FT_BBox box;
  // The box is a copy, so it can still be used after the face and the library are released.
  FT_Outline_Get_CBox(&face->glyph->outline, &box);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);

  FreeTypeRasteriser r(faces);
  ASSERT_TRUE(r.SelectFont(f.family, ' ', Cell(512)));
  EXPECT_EQ(r.ascentPixels(), int(std::floor(512.0 * asc / (asc + desc) + 0.5)));
  MonoBitmap b(800, 600);
  r.DrawText(b, 20, 30, "H");
  const InkBox ink = FindInk(b);
  EXPECT_EQ(ink.bottom, 30 + r.ascentPixels() - 1);
  EXPECT_NEAR(ink.bottom + 1 - ink.top, box.yMax * 512.0 / (asc + desc), 1.0);
}

}  // namespace
}  // namespace zor
