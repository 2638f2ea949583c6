#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/database/font_entry.h"
#include "engine/database/font_sources.h"

namespace zor {

// One installed outline face as the font enumeration reports it. Filled by
// the platform layer (fontconfig + FreeType); the list logic below needs no
// platform.
struct InstalledFace {
  std::string file;
  int index = 0;               // face index within the file
  std::string family;          // legacy (Windows-style) family name
  int weight = 400;            // Windows weight scale: 400 regular, 700 bold
  bool italic = false;         // italic or oblique
  std::string format;          // "TrueType", "CFF", "Type 1", ...
  bool raster = false;         // bitmap-only face
  std::string vendorId;        // OS/2 achVendID (4 bytes) or empty
  std::string manufacturer;    // name table ID 8
  std::string copyright;       // name table ID 0 (Type 1: the notice)
  bool hasAllCharacters = false;  // holds A-Z, a-z and 0-9
  TFontOrigin origin;          // where the file comes from, its licence
};

// A weight above 500 counts as bold; 500 itself is regular.
bool IsBoldWeight(int weight);
// ' ', '1' bold, '2' italic, '3' bold italic.
char FaceStyleCharacter(int weight, bool italic);

// The generator window's font type filter: exactly TrueType, or (flag clear)
// any scalable kind other than TrueType.
bool FacePassesFilter(const InstalledFace& face, bool trueTypeOnly);

// A fixed enumeration order (family, then file path, then face index, all
// byte-wise) so the list is the same on every machine with the same fonts.
void SortFacesForEnumeration(std::vector<InstalledFace>& faces);

// The installed-font list as the generator window shows it: families in
// enumeration order, each once, then per family every passing face as
// family + style mark. Neither sorted nor freed of duplicates.
std::vector<std::string> BuildFontList(const std::vector<InstalledFace>& faces, bool trueTypeOnly);

// The name a family is catalogued under: cut to the 49 bytes a catalogue
// name holds at a character boundary (never inside a UTF-8 sequence), and
// without the trailing blanks a catalogue record does not keep.
std::string CatalogueName(const std::string& family);

// The catalogue entry for a list entry: the name before the style mark as
// CatalogueName gives it, code "PRI", picture number 1, the mark's style
// character.
TFontEntry FontEntryFromListEntry(const std::string& text);

// The face the rasteriser draws for (name, style): the family name matched
// exactly, or without regard to ASCII case when no face matches exactly (a
// family also under its CatalogueName);
// bold and italic must agree with the style character. Among several, the
// weight nearest to 400 (regular) or 700 (bold), then an outline format with
// its own cell metrics (TrueType, then CFF, then others), then the earlier
// face. -1 when none.
int FindInstalledFace(const std::vector<InstalledFace>& faces, const std::string& name, char style);

// FindInstalledFace over a list looked up many times (a build asks once per
// font of thousands): the faces by name without regard to ASCII case, made
// once. The list must outlive the index and stay as it is.
class TInstalledFaceIndex {
 public:
  explicit TInstalledFaceIndex(const std::vector<InstalledFace>& faces);
  int Find(const std::string& name, char style) const;  // as FindInstalledFace

 private:
  const std::vector<InstalledFace>* faces_;
  std::unordered_map<std::string, std::vector<int>> byName_;
};

}  // namespace zor
