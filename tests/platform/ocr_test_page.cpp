/*
 * Builds test pages with known answers. SetLines measures and draws the text with one rasteriser
 * and records a cell for each non-blank character. GlyphsOfCharacters later sorts ink pieces into
 * those cells, so its bitmap must share the page's coordinates. GreyScan works on a bitmap alone
 * and turns it into grey levels.
 */
#include "ocr_test_page.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/colour.h"
#include "platform/fonts/font_catalog.h"
#include "platform/fonts/ft_rasteriser.h"

namespace zor {

char TestPage::at(int x, int y) const {
  // Cells are half-open: a point on the right edge belongs to the next character, and blanks or
  // margins match nothing.
  for (const Char& c : chars)
    if (x >= c.cell.Left && x < c.cell.Right && y >= c.cell.Top && y < c.cell.Bottom) return c.c;
  return 0;
}

TestPage SetLines(const std::string& fontFile, int cell, const std::vector<std::string>& lines) {
  FreeTypeRasteriser r(DescribeFontFiles({fontFile}));
  const FontSize size{FontSize::Kind::CellHeight, cell};
  EXPECT_TRUE(r.SelectFontFile(fontFile, 0, size)) << fontFile;
  int width = 0;
  for (const auto& l : lines) width = std::max(width, r.TextWidth(l));
  TestPage page;
  page.cell = cell;
  const int margin = 2 * cell, step = cell * 3 / 2;
  // With cell 20 the margin is 40 and the step 30, so three lines start at 40, 70 and 100 on a
  // page 170 high.
  page.mono = MonoBitmap(width + 2 * margin, 2 * margin + step * int(lines.size()));
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const int top = margin + step * int(k);
    r.DrawText(page.mono, margin, top, lines[k]);
    page.lineTops.push_back(top);
    for (std::size_t i = 0; i < lines[k].size(); ++i) {
      if (lines[k][i] == ' ') continue;
      // Measuring prefixes of the whole line makes neighbouring cells share an edge.
      const int x1 = margin + r.TextWidth(lines[k].substr(0, i));
      const int x2 = margin + r.TextWidth(lines[k].substr(0, i + 1));
      page.chars.push_back({lines[k][i], TRect{x1, top, x2, top + cell}, int(k)});
    }
  }
  return page;
}

std::vector<TSegmentedGlyph> GlyphsOfCharacters(const MonoBitmap& ink, const TestPage& page) {
  std::vector<TSegmentedGlyph> glyphs(page.chars.size());
  std::vector<bool> used(page.chars.size(), false);
  for (TSegmentedGlyph& piece : InkComponents(ink)) {
    const int cx = (piece.box.Left + piece.box.Right) / 2, cy = (piece.box.Top + piece.box.Bottom) / 2;
    for (std::size_t k = 0; k < page.chars.size(); ++k) {
      const TRect& c = page.chars[k].cell;
      if (cx < c.Left || cx >= c.Right || cy < c.Top || cy >= c.Bottom) continue;
      TSegmentedGlyph& g = glyphs[k];
      if (!used[k]) {
        g = piece;
        g.line = page.chars[k].line;
        used[k] = true;
      } else {
        // A further piece in the same cell, such as the dot of an i, widens the box and adds its
        // seeds, spans and pixels.
        g.box = {std::min(g.box.Left, piece.box.Left), std::min(g.box.Top, piece.box.Top),
                 std::max(g.box.Right, piece.box.Right), std::max(g.box.Bottom, piece.box.Bottom)};
        g.seeds.insert(g.seeds.end(), piece.seeds.begin(), piece.seeds.end());
        g.spans.insert(g.spans.end(), piece.spans.begin(), piece.spans.end());
        g.pixels += piece.pixels;
      }
      break;
    }
  }
  std::vector<TSegmentedGlyph> out;
  // Characters that received no ink are dropped, so indices here can differ from those in
  // page.chars.
  for (std::size_t k = 0; k < glyphs.size(); ++k)
    if (used[k]) out.push_back(std::move(glyphs[k]));
  return out;
}

ColourBitmap GreyScan(const MonoBitmap& page) {
  ColourBitmap out(page.width(), page.height());
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      int ink = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) ink += page.isBlack(x + dx, y + dy) ? 1 : 0;
      // Three black pixels of the nine give 240 - 660 / 9 = 167.
      const int level = 240 - (220 * ink) / 9;
      out.setPixel(x, y, MakeRgb(level, level, level));
    }
  return out;
}

}  // namespace zor
