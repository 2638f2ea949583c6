#pragma once
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/generator/rasteriser.h"

namespace zor::test {

// A glyph made of filled rectangles [Left, Right) x [Top, Bottom), relative
// to the text cell's top-left corner.
struct FakeGlyph {
  int advance = 0;
  std::vector<TRect> rects;
};

// Fonts the test defines glyph by glyph. Glyphs a font lacks are drawn as a
// solid "substitute" box, so code that draws them anyway leaves visible ink.
class FakeRasteriser : public IGlyphRasteriser {
 public:
  struct Font {
    std::map<char, FakeGlyph> glyphs;
  };
  struct DrawCall {
    int x, y, surfaceWidth;
    std::string text;
  };

  Font& AddFont(const std::string& name, char style) { return fonts_[{name, style}]; }

  bool SelectFont(const std::string& name, char style, FontSize size) override {
    auto it = fonts_.find({name, style});
    selects.push_back(size);
    if (auto d = delays.find(name); d != delays.end()) std::this_thread::sleep_for(std::chrono::milliseconds(d->second));
    if (it == fonts_.end()) return false;
    current_ = &it->second;
    return true;
  }
  // A font file's face 0 draws the font files names (its index must be 0).
  bool SelectFontFace(const std::string& file, int index, FontSize size) override {
    auto f = files.find(file);
    if (f == files.end() || index != 0) return false;
    return SelectFont(f->second.first, f->second.second, size);
  }
  bool HasGlyph(char c) override { return current_ && current_->glyphs.count(c) != 0; }
  int TextWidth(std::string_view text) override {
    int w = 0;
    for (char c : text) w += Glyph(c).advance;
    return w;
  }
  void DrawText(MonoBitmap& surface, int x, int y, std::string_view text) override {
    draws.push_back({x, y, surface.width(), std::string(text)});
    for (char c : text) {
      const FakeGlyph& g = Glyph(c);
      for (const TRect& r : g.rects) surface.fillRect(x + r.Left, y + r.Top, x + r.Right, y + r.Bottom, true);
      x += g.advance;
    }
  }

  std::vector<DrawCall> draws;
  std::vector<FontSize> selects;
  // Font files by path: the font (name, style) each holds.
  std::map<std::string, std::pair<std::string, char>> files;
  // Slows selecting some fonts, so parallel workers finish out of job order.
  std::map<std::string, int> delays;

 private:
  const FakeGlyph& Glyph(char c) const {
    static const FakeGlyph substitute{300, {{20, 20, 280, 480}}};
    if (!current_) return substitute;
    auto it = current_->glyphs.find(c);
    return it == current_->glyphs.end() ? substitute : it->second;
  }

  std::map<std::pair<std::string, char>, Font> fonts_;
  Font* current_ = nullptr;
};

// A plain glyph for every one of the 62 characters: a bar whose size depends
// on the character (and on `variant`), so records differ between characters
// and between variants.
inline FakeRasteriser::Font& AddPlainFont(FakeRasteriser& r, const std::string& name, char style,
                                          int variant = 0) {
  FakeRasteriser::Font& f = r.AddFont(name, style);
  const std::string all = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (std::size_t i = 0; i < all.size(); ++i) {
    const int k = static_cast<int>(i);
    const int w = 60 + 3 * k + 7 * variant;
    f.glyphs[all[i]] = FakeGlyph{w + 40, {{20, 100 + k, 20 + w, 420}, {20, 200, 20 + w / 2 + variant, 260}}};
  }
  return f;
}

}  // namespace zor::test
