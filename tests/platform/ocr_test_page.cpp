#include "ocr_test_page.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/colour.h"
#include "platform/fonts/font_catalog.h"
#include "platform/fonts/ft_rasteriser.h"

namespace zor {

TestPage SetLines(const std::string& fontFile, int cell, const std::vector<std::string>& lines) {
  FreeTypeRasteriser r(DescribeFontFiles({fontFile}));
  const FontSize size{FontSize::Kind::CellHeight, cell};
  EXPECT_TRUE(r.SelectFontFile(fontFile, 0, size)) << fontFile;
  int width = 0;
  for (const auto& l : lines) width = std::max(width, r.TextWidth(l));
  TestPage page;
  page.cell = cell;
  const int margin = 2 * cell, step = cell * 3 / 2;
  page.mono = MonoBitmap(width + 2 * margin, 2 * margin + step * int(lines.size()));
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const int top = margin + step * int(k);
    r.DrawText(page.mono, margin, top, lines[k]);
    page.lineTops.push_back(top);
  }
  return page;
}

ColourBitmap GreyScan(const MonoBitmap& page) {
  ColourBitmap out(page.width(), page.height());
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      int ink = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) ink += page.isBlack(x + dx, y + dy) ? 1 : 0;
      const int level = 240 - (220 * ink) / 9;
      out.setPixel(x, y, MakeRgb(level, level, level));
    }
  return out;
}

}  // namespace zor
