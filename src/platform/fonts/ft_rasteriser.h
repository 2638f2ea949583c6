#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/generator/font_list.h"
#include "engine/generator/rasteriser.h"
#include "platform/fonts/mono_blit.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace zor {

// Draws installed fonts with FreeType, monochrome.
//
// Outlines are loaded unhinted (FT_LOAD_NO_HINTING) and rendered with
// FT_RENDER_MODE_MONO at exactly the requested scale, so a glyph's pixels
// depend only on its outline and the size, not on the hinting engine of the
// FreeType version at hand. Pen positions are whole pixels: each character
// advances by its advance width in font units times the scale, rounded
// (half up), with no kerning.
//
// Sizes: a cell height of p pixels makes the text cell (OS/2 usWinAscent +
// usWinDescent; faces without OS/2: FreeType's ascender - descender) p
// pixels high; an em height makes the em p pixels. The baseline lies the
// cell's ascent, times the scale and rounded, below the cell's top. Sizes
// of 0 or less, or above 32767 pixels, are refused like unknown fonts.
//
// Each instance has its own FreeType library and face cache; instances may
// be used by different threads at once, one instance by one thread at a
// time. No substitute font is ever used: an unknown name is refused.
class FreeTypeRasteriser : public IGlyphRasteriser {
 public:
  // Over the installed faces (InstalledFaces()).
  FreeTypeRasteriser();
  // Over a given face list.
  explicit FreeTypeRasteriser(std::vector<InstalledFace> faces);
  // Over a face list shared by several rasterisers (a build's threads: a
  // large list is tens of megabytes).
  explicit FreeTypeRasteriser(std::shared_ptr<const std::vector<InstalledFace>> faces);
  ~FreeTypeRasteriser() override;
  FreeTypeRasteriser(const FreeTypeRasteriser&) = delete;
  FreeTypeRasteriser& operator=(const FreeTypeRasteriser&) = delete;

  bool SelectFont(const std::string& name, char style, FontSize size) override;
  bool HasGlyph(char c) override;
  int TextWidth(std::string_view text) override;
  void DrawText(MonoBitmap& surface, int x, int y, std::string_view text) override;

  // Selects one face of a font file directly, whatever its names. False when
  // the file cannot be opened as a scalable face (the previous font stays).
  bool SelectFontFile(const std::string& file, int index, FontSize size);
  bool SelectFontFace(const std::string& file, int index, FontSize size) override {
    return SelectFontFile(file, index, size);
  }

  bool hasFont() const { return face_ != nullptr; }
  // Of the selected font: pixels from the cell's top to the baseline, and
  // the em in pixels (fractional for cell-height sizes).
  int ascentPixels() const { return ascentPx_; }
  double emPixels() const;
  // The selected face as listed, or null (also after SelectFontFile).
  const InstalledFace* selectedFace() const { return selected_; }

 private:
  struct Glyph {
    bool rendered = false;
    int left = 0, top = 0;
    PackedGlyphBits bits;
  };

  FT_FaceRec_* openFace(const std::string& file, int index);
  bool applySize(FT_FaceRec_* face, FontSize size);
  int advance(unsigned char c);
  const Glyph& glyph(unsigned char c);

  FT_LibraryRec_* library_ = nullptr;
  std::shared_ptr<const std::vector<InstalledFace>> ownFaces_;
  const std::vector<InstalledFace>* faces_ = nullptr;
  std::unique_ptr<TInstalledFaceIndex> faceIndex_;  // made at the first font selected
  std::map<std::pair<std::string, int>, FT_FaceRec_*> openFaces_;

  FT_FaceRec_* face_ = nullptr;
  const InstalledFace* selected_ = nullptr;
  long scaleNum_ = 1;  // pixels per font unit = scaleNum_ / scaleDen_
  long scaleDen_ = 1;
  int ascentPx_ = 0;
  std::array<int, 256> advances_{};
  std::array<bool, 256> advanceKnown_{};
  std::array<Glyph, 256> glyphs_{};
};

std::unique_ptr<IGlyphRasteriser> MakeFreeTypeRasteriser();

}  // namespace zor
