/*
 * Lays out and draws a font's sample picture, sized to the widest of its five lines.
 */
#include "engine/generator/sample_picture.h"

#include <algorithm>

#include "engine/core/errors.h"
#include "engine/generator/pattern_generator.h"

namespace zor {

namespace {

// Moves letters one by one while the first line is narrower. With letters of equal width, 9 and 17
// become 13 and 13, splitting after "M".
void Balance(IGlyphRasteriser& r, std::string& first, std::string& second) {
  while (!second.empty() && r.TextWidth(first) < r.TextWidth(second)) {
    first.push_back(second.front());
    second.erase(0, 1);
  }
}

}  // namespace

std::array<std::string, 5> SampleLines(IGlyphRasteriser& r) {
  std::array<std::string, 5> lines{"ABCDEFGHI", "JKLMNOPQRSTUVWXYZ", "abcdefghi",
                                   "jklmnopqrstuvwxyz", "0123456789"};
  Balance(r, lines[0], lines[1]);
  Balance(r, lines[2], lines[3]);
  return lines;
}

MonoBitmap RenderFontSample(IGlyphRasteriser& r, const std::string& name, char style) {
  // Must come before SampleLines, which measures with whatever font is selected.
  if (!r.SelectFont(name, DrawingStyle(style), FontSize{FontSize::Kind::EmHeight, kSamplePixels}))
    throw ZorError("The font \"" + name + "\" is not installed; no sample can be drawn");
  const auto lines = SampleLines(r);
  int widest = 0;
  for (const auto& line : lines) widest = std::max(widest, r.TextWidth(line));
  // The margin counts on both sides: a widest line of 400 gives a picture 420 wide.
  MonoBitmap picture(widest + 2 * kSampleMargin, kSampleHeight);
  for (std::size_t i = 0; i < lines.size(); ++i)
    r.DrawText(picture, kSampleMargin, kSampleMargin + int(i) * kSampleLineStep, lines[i]);
  return picture;
}

}  // namespace zor
