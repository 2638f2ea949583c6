#include "engine/generator/render_font.h"

#include <exception>
#include <new>

#include "engine/generator/sample_picture.h"
#include "engine/core/char_index.h"

namespace zor {

RenderedFont RenderFont(const TFontEntry& entry, IGlyphRasteriser& r) {
  RenderedFont out;
  try {
    if (!r.SelectFont(entry.Name, DrawingStyle(entry.Style),
                      FontSize{FontSize::Kind::CellHeight, kGeneratorCellHeight})) {
      out.reason = "the font is not installed";
      return out;
    }
    std::string missing;
    for (int i = 0; i < kCharCount; ++i)
      if (!r.HasGlyph(IndexChar(i))) missing.push_back(IndexChar(i));
    if (!missing.empty()) {
      out.reason = "the font lacks the characters " + missing;
      return out;
    }
    out.patterns = ComputeFontPatterns(entry, r, nullptr);
    out.sample = RenderFontSample(r, entry.Name, entry.Style);
    out.ok = true;
  } catch (const std::bad_alloc&) {
    // Not the font's fault: every font after it would fail alike.
    throw;
  } catch (const std::exception& e) {
    out.reason = e.what();
  }
  return out;
}

}  // namespace zor
