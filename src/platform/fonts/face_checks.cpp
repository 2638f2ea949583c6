/*
 * Reads the family name, weight and outlines of an open FreeType face, which stays the caller's to
 * close. A missing name or weight comes back as an empty string or 0. The outline check loads
 * glyphs, so it replaces what the face's glyph slot held.
 */
#include "platform/fonts/face_checks.h"

#include <string_view>

#include FT_MULTIPLE_MASTERS_H

#include "platform/fonts/font_catalog.h"

namespace zor {

// Index 0x20001 is instance 2 of face 1 and gives true; a plain index such as 1 gives false.
bool IsNamedInstanceIndex(int index) { return (index >> 16) != 0; }

std::string NamedInstanceFamily(FT_Face face) {
  std::string family = ft::SfntName(face, 16);
  if (family.empty()) family = ft::SfntName(face, 1);
  if (family.empty() && face->family_name) family = face->family_name;
  const std::string words = StyleWeightWords(face->style_name ? face->style_name : "");
  if (!words.empty() && !family.empty()) family += ' ' + words;
  return family;
}

int InstanceWeight(FT_Face face) {
  if (!FT_HAS_MULTIPLE_MASTERS(face)) return 0;
  FT_MM_Var* mm = nullptr;
  if (FT_Get_MM_Var(face, &mm) != 0 || !mm) return 0;
  int weight = 0;
  constexpr FT_ULong kWght = FT_MAKE_TAG('w', 'g', 'h', 't');
  FT_Fixed coords[16] = {};
  // Capped at the size of coords, which FreeType fills.
  const FT_UInt axes = mm->num_axis < 16 ? mm->num_axis : 16;
  // Coordinates are 16.16 fixed point, and adding 0x8000 rounds to the nearest integer: 0x1908000
  // (400.5) gives 401.
  if (FT_Get_Var_Design_Coordinates(face, axes, coords) == 0)
    for (FT_UInt i = 0; i < axes; ++i)
      if (mm->axis[i].tag == kWght) weight = int((coords[i] + 0x8000) >> 16);
  // FreeType allocated mm, so it has to be released through the library that owns the face.
  FT_Done_MM_Var(face->glyph->library, mm);
  return weight;
}

// An empty name never sets visible and so counts as garbage, as does "? ?", while "A?" passes.
bool IsGarbageName(const std::string& name) {
  bool visible = false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // U+FFFD is EF BF BD in UTF-8.
    if (c == 0xEF && i + 2 < name.size() && static_cast<unsigned char>(name[i + 1]) == 0xBF &&
        static_cast<unsigned char>(name[i + 2]) == 0xBD)
      return true;
    // FreeType shows what it cannot convert as '?'.
    if (c != ' ' && c != '?') visible = true;
  }
  return !visible;
}

std::string UnreadableOutlineReason(FT_Face face) {
  static constexpr std::string_view kChars =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (char c : kChars) {
    const FT_UInt g = ft::CharGlyphIndex(face, static_cast<unsigned char>(c));
    // A character the face does not map is skipped, not reported.
    if (g == 0) continue;
    // Loading in font units needs no size set on the face beforehand.
    if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
      return std::string("the outline of '") + c + "' cannot be read";
  }
  return {};
}

}  // namespace zor
