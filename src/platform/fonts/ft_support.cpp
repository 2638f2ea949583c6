/*
 * Turns what FreeType knows of a face into what text code needs: glyph indices for single bytes,
 * name strings as UTF-8 and the cell's extent in font units. CharGlyphIndex depends on the charmap
 * active on the face, which SelectTextCharmap sets. SfntName ranks the name records, then decodes
 * the winner by its platform's encoding. Nothing is kept here between calls.
 */
#include "platform/fonts/ft_support.h"

#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

namespace zor::ft {

namespace {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    // Two bytes carry 5 + 6 bits: 0xA9 becomes C2 A9.
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Only ASCII and the copyright sign matter for the names we read.
std::string MacRomanToUtf8(const unsigned char* bytes, unsigned length) {
  std::string out;
  for (unsigned i = 0; i < length; ++i) {
    const unsigned char b = bytes[i];
    if (b < 0x80) out += char(b);
    else if (b == 0xA9) AppendUtf8(out, 0xA9);
    else out += '?';
  }
  return out;
}

// Cuts spaces and NULs from the end only; leading ones stay.
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

}  // namespace

std::string Utf16BeToUtf8(const unsigned char* bytes, unsigned length) {
  std::string out;
  // Stepping by whole pairs leaves an odd last byte unread.
  for (unsigned i = 0; i + 1 < length; i += 2) {
    char32_t u = char32_t(bytes[i] << 8 | bytes[i + 1]);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 3 < length) {
        const char32_t lo = char32_t(bytes[i + 2] << 8 | bytes[i + 3]);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          // Each half of the pair gives 10 bits: D83D DE00 is 0x10000 + 0xF400 + 0x200 = U+1F600.
          AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
          i += 2;
          continue;
        }
      }
      // Only the unpaired unit is consumed, so the one after it is still decoded by itself.
      u = 0xFFFD;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      u = 0xFFFD;
    }
    if (u == 0) continue;
    AppendUtf8(out, u);
  }
  return out;
}

void SelectTextCharmap(FT_Face face) {
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) return;
  if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0) return;
  if (face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
}

FT_UInt CharGlyphIndex(FT_Face face, unsigned char c) {
  if (face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL) {
    // In a symbol charmap 'A' (0x41) is tried at U+F041 first; index 0 means missing and falls
    // through to the plain code.
    if (FT_UInt g = FT_Get_Char_Index(face, 0xF000u + c)) return g;
  }
  return FT_Get_Char_Index(face, c);
}

std::string SfntName(FT_Face face, unsigned nameId) {
  if (!FT_IS_SFNT(face)) return {};
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  // Lower rank is better: Windows US English, other Windows English, any
  // Windows language, Unicode platform, Macintosh English.
  int bestRank = 99;
  FT_SfntName best{};
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName n;
    if (FT_Get_Sfnt_Name(face, i, &n) != 0 || n.name_id != nameId || n.string_len == 0) continue;
    int rank = 99;
    if (n.platform_id == TT_PLATFORM_MICROSOFT &&
        (n.encoding_id == TT_MS_ID_UNICODE_CS || n.encoding_id == TT_MS_ID_SYMBOL_CS ||
         n.encoding_id == TT_MS_ID_UCS_4)) {
      if (n.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES) rank = 0;
      else if ((n.language_id & 0x3FF) == 0x09) rank = 1;
      else rank = 2;
    } else if (n.platform_id == TT_PLATFORM_APPLE_UNICODE) {
      rank = 3;
    } else if (n.platform_id == TT_PLATFORM_MACINTOSH && n.encoding_id == TT_MAC_ID_ROMAN &&
               n.language_id == TT_MAC_LANGID_ENGLISH) {
      rank = 4;
    }
    // Strictly lower, so the first of equally ranked records stays, and an unranked one (99) is
    // never taken.
    if (rank < bestRank) {
      bestRank = rank;
      // Copies only the pointer and length; the bytes belong to the face and have no terminating
      // NUL.
      best = n;
    }
  }
  if (bestRank == 99) return {};
  // Only the Macintosh record holds single bytes; ranks 0 to 3 are read as UTF-16 big-endian.
  if (bestRank == 4) return Trimmed(MacRomanToUtf8(best.string, best.string_len));
  return Trimmed(Utf16BeToUtf8(best.string, best.string_len));
}

CellUnits FaceCellUnits(FT_Face face) {
  CellUnits c;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType marks an absent OS/2 table with version 0xFFFF; a table whose two values are both 0
  // is passed over too.
  if (os2 && os2->version != 0xFFFFu && long(os2->usWinAscent) + os2->usWinDescent > 0) {
    c.ascent = os2->usWinAscent;
    c.descent = os2->usWinDescent;
    return c;
  }
  if (long(face->ascender) - face->descender > 0) {
    c.ascent = face->ascender;
    // FreeType's descender is negative below the baseline, while CellUnits counts downwards: -200
    // becomes 200.
    c.descent = -long(face->descender);
    return c;
  }
  if (face->bbox.yMax - face->bbox.yMin > 0) {
    c.ascent = face->bbox.yMax;
    c.descent = -face->bbox.yMin;
    return c;
  }
  // Nothing usable: the em as the cell, its baseline at four fifths.
  const long em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  c.ascent = em * 4 / 5;
  // Taking the remainder keeps the height equal to the em despite rounding: 2048 gives 1638 + 410.
  c.descent = em - c.ascent;
  return c;
}

}  // namespace zor::ft
