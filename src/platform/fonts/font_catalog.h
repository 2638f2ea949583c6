#pragma once
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "engine/generator/font_list.h"

namespace zor {

// Calls into fontconfig's configuration hold this exclusively; queries of
// single font files, which make their own FreeType library and touch no
// configuration, share it, so several files are read at once.
std::shared_mutex& FontconfigMutex();

// A font file, or one face of it, left out of a description, and why.
struct SkippedFontFile {
  std::string file;
  int index = 0;
  std::string reason;
};

// Every installed outline face (fontconfig's list, scalable faces only;
// variable fonts by their named instances, the default one once), described through
// FreeType and in the fixed enumeration order of SortFacesForEnumeration.
// Enumerated anew at each call; takes a moment with many fonts.
std::vector<InstalledFace> EnumerateInstalledFaces();

// The faces of the given font files (every face of a collection; bitmap
// faces and unreadable files left out), described and ordered the same way
// without asking fontconfig's list: for a fixed set of files.
// A face is left out when FreeType cannot read it, when it gives no
// readable family name, or when an outline of its 62 characters cannot be
// loaded. Style bits are taken as they stand (OS/2 weight, fontconfig's
// slant): well-made fonts too disagree with their own style names.
// Described on `threads` threads (0: one per core, at most 16); the result
// does not depend on their number.
std::vector<InstalledFace> DescribeFontFiles(const std::vector<std::string>& files, int threads = 0);
// The same, telling each file or face left out, with the reason, to skipped:
// the unreadable files and faces, then the faces that cannot be used.
std::vector<InstalledFace> DescribeFontFiles(const std::vector<std::string>& files,
                                             std::vector<SkippedFontFile>& skipped, int threads = 0);

// The same, enumerated once per process and shared read-only afterwards.
const std::vector<InstalledFace>& InstalledFaces();

// The generator window's installed-font list for the installed faces.
std::vector<std::string> InstalledFontListLines(bool trueTypeOnly);

// Legacy family names of faces without a name table (Type 1, bare CFF).
// Their own family name covers regular, bold, italic and bold italic as the
// original platform's four-style families do; a face gets the weight and
// width words of its style name added (URW Bookman "Light" becomes "URW
// Bookman Light") only when its bold/italic slot holds more than one face of
// that family in the same folder and format. So a Light/Demi pair stays one
// family, as its OpenType version names itself, while a Light beside a
// Regular stays distinct (the Regular keeps the plain family name).
struct NonSfntFaceName {
  std::string group;   // folder + format: faces compared only within one
  std::string family;  // FreeType's family name
  std::string style;   // FreeType's style name
  bool bold = false;
  bool italic = false;
};
std::vector<std::string> LegacyNonSfntFamilies(const std::vector<NonSfntFaceName>& faces);

// The words of a style name other than the plain ones (Regular, Roman,
// Normal, Plain, Upright, Italic, Oblique, Bold; also run together as in
// "BoldItalic"), joined by single blanks: "Light Italic" -> "Light".
std::string StyleWeightWords(const std::string& styleName);

}  // namespace zor
