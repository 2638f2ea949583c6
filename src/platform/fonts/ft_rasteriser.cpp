/*
 * Measures and draws text as one-bit, unhinted FreeType glyphs. A selection opens a face or takes
 * it from the cache, then applySize stores the scale as the fraction scaleNum_ / scaleDen_, from
 * which ascent and advances are rounded. Advances and glyph bits are cached by byte value until
 * the next successful selection; a failed one leaves the previous font in use. TextWidth and
 * DrawText step by the same advances, so measured and drawn widths agree.
 */
#include "platform/fonts/ft_rasteriser.h"

#include <cstring>

#include "platform/fonts/font_catalog.h"
#include "platform/fonts/ft_support.h"

#include FT_ADVANCES_H

namespace zor {

namespace {

// Larger sizes than the original platform's 16-bit coordinates are refused
// rather than rendered into gigantic bitmaps.
constexpr int kMaxPixels = 32767;
// Faces kept open per instance; a database build walks through hundreds.
constexpr std::size_t kMaxOpenFaces = 48;

// a / b rounded half up (toward +infinity on ties), b > 0.
long long RoundDiv(long long a, long long b) {
  // Computes floor(a / b + 1/2) in whole numbers. Division truncates toward zero, so an inexact
  // negative quotient is lowered by one: -7 / 4 gives -10 / 8, truncated to -1, then -2.
  const long long n = 2 * a + b, d = 2 * b;
  long long q = n / d;
  if (n % d != 0 && n < 0) --q;
  return q;
}

}  // namespace

FreeTypeRasteriser::FreeTypeRasteriser() : FreeTypeRasteriser(std::vector<InstalledFace>{}) {
  // The delegated constructor has set up FreeType with an empty list; faces_ is then turned to the
  // process-wide one, which needs no owner here.
  faces_ = &InstalledFaces();
}

FreeTypeRasteriser::FreeTypeRasteriser(std::vector<InstalledFace> faces)
    : FreeTypeRasteriser(std::make_shared<const std::vector<InstalledFace>>(std::move(faces))) {}

FreeTypeRasteriser::FreeTypeRasteriser(std::shared_ptr<const std::vector<InstalledFace>> faces)
    : ownFaces_(faces ? std::move(faces) : std::make_shared<const std::vector<InstalledFace>>()) {
  // faces_ and selected_ are plain pointers into the list, so ownFaces_ must keep it alive.
  faces_ = ownFaces_.get();
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) == 0) library_ = lib;
}

FreeTypeRasteriser::~FreeTypeRasteriser() {
  // Faces must go first: FT_Done_FreeType destroys those still open, and closing them afterwards
  // would touch freed memory.
  for (auto& [key, face] : openFaces_) FT_Done_Face(face);
  if (library_) FT_Done_FreeType(library_);
}

FT_Face FreeTypeRasteriser::openFace(const std::string& file, int index) {
  if (!library_) return nullptr;
  const auto key = std::make_pair(file, index);
  if (auto it = openFaces_.find(key); it != openFaces_.end()) return it->second;
  // A full cache is emptied at once except for the selected face, which must stay drawable if the
  // new selection fails.
  if (openFaces_.size() >= kMaxOpenFaces) {
    for (auto it = openFaces_.begin(); it != openFaces_.end();) {
      if (it->second == face_) {
        ++it;
      } else {
        FT_Done_Face(it->second);
        it = openFaces_.erase(it);
      }
    }
  }
  FT_Face face = nullptr;
  if (FT_New_Face(library_, file.c_str(), index, &face) != 0 || !face) return nullptr;
  if (!FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    return nullptr;
  }
  ft::SelectTextCharmap(face);
  openFaces_.emplace(key, face);
  return face;
}

bool FreeTypeRasteriser::applySize(FT_Face face, FontSize size) {
  if (size.pixels <= 0 || size.pixels > kMaxPixels) return false;
  const ft::CellUnits cell = ft::FaceCellUnits(face);
  const long den = size.kind == FontSize::Kind::CellHeight ? cell.height() : long(face->units_per_EM);
  if (den <= 0) return false;
  // Font units to 26.6 pixels, as a 16.16 factor: pixels / den * 64.
  const long long scale = RoundDiv(static_cast<long long>(size.pixels) << 22, den);
  FT_Size_RequestRec req{};
  req.type = FT_SIZE_REQUEST_TYPE_SCALES;
  req.width = FT_Long(scale);
  req.height = FT_Long(scale);
  if (FT_Request_Size(face, &req) != 0) {
    if (face == face_) {  // keep the selected font drawable at its old size
      const long long old = RoundDiv(static_cast<long long>(scaleNum_) << 22, scaleDen_);
      FT_Size_RequestRec back{};
      back.type = FT_SIZE_REQUEST_TYPE_SCALES;
      back.width = back.height = FT_Long(old);
      FT_Request_Size(face, &back);
    }
    return false;
  }
  // State changes only from here on, after FreeType has accepted the size. The cached advances and
  // glyphs belong to the old face and size, so they are dropped.
  face_ = face;
  scaleNum_ = size.pixels;
  scaleDen_ = den;
  ascentPx_ = int(RoundDiv(static_cast<long long>(cell.ascent) * size.pixels, den));
  advanceKnown_.fill(false);
  for (Glyph& g : glyphs_) g = Glyph{};
  return true;
}

bool FreeTypeRasteriser::SelectFont(const std::string& name, char style, FontSize size) {
  if (size.pixels <= 0 || size.pixels > kMaxPixels) return false;
  // Built at the first selection by name, so use through SelectFontFile alone never needs it.
  if (!faceIndex_) faceIndex_ = std::make_unique<TInstalledFaceIndex>(*faces_);
  const int i = faceIndex_->Find(name, style);
  if (i < 0) return false;
  const InstalledFace& f = (*faces_)[std::size_t(i)];
  FT_Face face = openFace(f.file, f.index);
  if (!face || !applySize(face, size)) return false;
  selected_ = &f;
  return true;
}

bool FreeTypeRasteriser::SelectFontFile(const std::string& file, int index, FontSize size) {
  if (size.pixels <= 0 || size.pixels > kMaxPixels) return false;
  FT_Face face = openFace(file, index);
  if (!face || !applySize(face, size)) return false;
  selected_ = nullptr;
  return true;
}

double FreeTypeRasteriser::emPixels() const {
  if (!face_) return 0;
  // At 24 pixels of cell height, with a cell of 2400 units and an em of 2048, the em is 20.48
  // pixels.
  return double(scaleNum_) * face_->units_per_EM / double(scaleDen_);
}

bool FreeTypeRasteriser::HasGlyph(char c) {
  return face_ && ft::CharGlyphIndex(face_, static_cast<unsigned char>(c)) != 0;
}

int FreeTypeRasteriser::advance(unsigned char c) {
  if (advanceKnown_[c]) return advances_[c];
  FT_Fixed units = 0;
  // Unscaled font units are rounded once through the exact fraction: 1139 units at 16 / 2048 are
  // 8.9, so 9 pixels. A failure counts as width 0. face_ must be set, which callers check.
  if (FT_Get_Advance(face_, ft::CharGlyphIndex(face_, c), FT_LOAD_NO_SCALE, &units) != 0) units = 0;
  advances_[c] = int(RoundDiv(static_cast<long long>(units) * scaleNum_, scaleDen_));
  advanceKnown_[c] = true;
  return advances_[c];
}

int FreeTypeRasteriser::TextWidth(std::string_view text) {
  if (!face_) return 0;
  long long w = 0;
  for (char c : text) w += advance(static_cast<unsigned char>(c));
  return int(w);
}

const FreeTypeRasteriser::Glyph& FreeTypeRasteriser::glyph(unsigned char c) {
  Glyph& g = glyphs_[c];
  if (g.rendered) return g;
  // Marked before loading, so a glyph that fails is not tried again; its empty bits draw nothing
  // while the pen still advances.
  g.rendered = true;
  FT_GlyphSlot slot = face_->glyph;
  if (FT_Load_Glyph(face_, ft::CharGlyphIndex(face_, c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      slot->format != FT_GLYPH_FORMAT_OUTLINE || FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0 ||
      slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO || !slot->bitmap.buffer)
    return g;
  // The slot is shared by all glyphs of the face and overwritten by the next load, so what drawing
  // needs is kept in g.
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.bits = PackMonoBits(slot->bitmap.buffer, slot->bitmap.pitch, int(slot->bitmap.width), int(slot->bitmap.rows));
  return g;
}

void FreeTypeRasteriser::DrawText(MonoBitmap& surface, int x, int y, std::string_view text) {
  if (!face_) return;
  constexpr long long kFar = 1LL << 30;  // positions beyond any surface
  // y is the top of the text cell and grows downward, while g.top counts up from the baseline: y
  // 10, ascent 15 and top 12 put the bitmap's first row at 13.
  const long long baseline = static_cast<long long>(y) + ascentPx_;
  long long pen = x;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const Glyph& g = glyph(c);
    if (!g.bits.words.empty()) {
      // The range is checked in 64 bits before narrowing to int; a glyph outside it is skipped,
      // but the pen moves on.
      const long long gx = pen + g.left, gy = baseline - g.top;
      if (gx > -kFar && gx < kFar && gy > -kFar && gy < kFar) OrPackedBits(surface, int(gx), int(gy), g.bits);
    }
    pen += advance(c);
  }
}

std::unique_ptr<IGlyphRasteriser> MakeFreeTypeRasteriser() { return std::make_unique<FreeTypeRasteriser>(); }

}  // namespace zor
