/*
 * Renders one font of a build into patterns and a sample picture, turning failures into a reason
 * text. A job that names a file is wrapped in an adapter, so the path that selects fonts by name
 * draws that face instead. That path checks the font and its glyphs before any drawing.
 */
#include "engine/generator/render_font.h"

#include <exception>
#include <new>

#include "engine/generator/sample_picture.h"
#include "engine/core/char_index.h"

namespace zor {

namespace {

// Draws one face of a file for whatever name the drawing code asks for.
class TFaceOfFile : public IGlyphRasteriser {
 public:
  TFaceOfFile(IGlyphRasteriser& inner, const std::string& file, int index)
      : inner_(inner), file_(file), index_(index) {}
  // Name and style are ignored, so each selection by name made while drawing lands on the same
  // face, at the size asked for.
  bool SelectFont(const std::string&, char, FontSize size) override {
    return inner_.SelectFontFace(file_, index_, size);
  }
  bool SelectFontFace(const std::string& file, int index, FontSize size) override {
    return inner_.SelectFontFace(file, index, size);
  }
  bool HasGlyph(char c) override { return inner_.HasGlyph(c); }
  int TextWidth(std::string_view text) override { return inner_.TextWidth(text); }
  void DrawText(MonoBitmap& surface, int x, int y, std::string_view text) override {
    inner_.DrawText(surface, x, y, text);
  }

 private:
  IGlyphRasteriser& inner_;
  // Only a reference: the job's string must outlive the adapter, which exists just for the one
  // RenderFont call.
  const std::string& file_;
  int index_;
};

}  // namespace

RenderedFont RenderFont(const FontJob& job, IGlyphRasteriser& r) {
  if (job.file.empty()) return RenderFont(job.entry, r);
  TFaceOfFile face(r, job.file, job.index);
  return RenderFont(job.entry, face);
}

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
    // Set last, so an exception from either drawing step leaves ok false.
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
