#include "engine/generator/font_list.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <unordered_set>

#include "engine/core/ascii.h"

namespace zor {

namespace {

const char* MarkOf(char style) {
  switch (style) {
    case '1': return " <bol>";
    case '2': return " <ita>";
    case '3': return " <bol,ita>";
    default: return "";
  }
}

// Cuts to at most n bytes without splitting a UTF-8 sequence, so a long
// non-ASCII name never ends in a broken character.
std::string CutUtf8(const std::string& s, std::size_t n) {
  if (s.size() <= n) return s;
  std::size_t end = n;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return s.substr(0, end);
}

// The catalogue's form of a family name, and whether it differs from it.
bool Catalogued(const std::string& family, std::string& name) {
  name = CatalogueName(family);
  return name != family;
}

int FormatRank(const std::string& format) {
  if (format == "TrueType") return 0;
  if (format == "CFF") return 1;
  return 2;
}

}  // namespace

std::string CatalogueName(const std::string& family) {
  std::string name = CutUtf8(family, kFontNameSize);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

bool IsBoldWeight(int weight) { return weight > 500; }

char FaceStyleCharacter(int weight, bool italic) {
  const bool bold = IsBoldWeight(weight);
  if (bold && italic) return '3';
  if (bold) return '1';
  if (italic) return '2';
  return ' ';
}

bool FacePassesFilter(const InstalledFace& face, bool trueTypeOnly) {
  if (trueTypeOnly) return !face.raster && face.format == "TrueType";
  return !face.raster && face.format != "TrueType";
}

void SortFacesForEnumeration(std::vector<InstalledFace>& faces) {
  std::stable_sort(faces.begin(), faces.end(), [](const InstalledFace& a, const InstalledFace& b) {
    return std::tie(a.family, a.file, a.index) < std::tie(b.family, b.file, b.index);
  });
}

std::vector<std::string> BuildFontList(const std::vector<InstalledFace>& faces, bool trueTypeOnly) {
  // First pass: the families, each once, in enumeration order.
  std::vector<std::string> families;
  std::unordered_set<std::string> seen;
  for (const InstalledFace& face : faces) {
    if (!FacePassesFilter(face, trueTypeOnly)) continue;
    if (seen.insert(face.family).second) families.push_back(face.family);
  }
  // Second pass: per family, its passing styles.
  std::vector<std::string> entries;
  for (const std::string& family : families) {
    for (const InstalledFace& face : faces) {
      if (face.family != family || !FacePassesFilter(face, trueTypeOnly)) continue;
      entries.push_back(family + MarkOf(FaceStyleCharacter(face.weight, face.italic)));
    }
  }
  return entries;
}

TFontEntry FontEntryFromListEntry(const std::string& text) {
  TFontEntry entry;
  entry.Code = "PRI";
  entry.PictureNumber = 1;
  entry.Style = ' ';
  std::string name = text;
  static constexpr struct {
    const char* mark;
    char style;
  } kMarks[] = {{" <bol,ita>", '3'}, {" <ita>", '2'}, {" <bol>", '1'}};
  for (const auto& m : kMarks) {
    const std::size_t at = text.find(m.mark);
    if (at != std::string::npos) {
      name = text.substr(0, at);
      entry.Style = m.style;
      break;
    }
  }
  entry.Name = CatalogueName(name);
  return entry;
}

TInstalledFaceIndex::TInstalledFaceIndex(const std::vector<InstalledFace>& faces) : faces_(&faces) {
  for (std::size_t i = 0; i < faces.size(); ++i) {
    if (faces[i].raster) continue;
    std::string stored;
    const std::string family = AsciiLower(faces[i].family);
    byName_[family].push_back(int(i));
    // A family that does not fit a catalogue name as it stands is also
    // found by the name it is stored under.
    if (Catalogued(faces[i].family, stored) && AsciiLower(stored) != family) byName_[AsciiLower(stored)].push_back(int(i));
  }
}

namespace {

// The face for (name, style) among the candidates, ascending indices of
// faces: an exact name first, else one without regard to ASCII case.
template <class Candidates>
int PickFace(const std::vector<InstalledFace>& faces, const Candidates& candidates, const std::string& name,
             char style) {
  if (style != '1' && style != '2' && style != '3') style = ' ';
  const bool wantBold = style == '1' || style == '3';
  const bool wantItalic = style == '2' || style == '3';
  const int wantWeight = wantBold ? 700 : 400;

  auto pick = [&](bool exact) {
    int best = -1;
    for (const int i : candidates) {
      const InstalledFace& f = faces[std::size_t(i)];
      if (f.raster) continue;
      // A family that does not fit a catalogue name as it stands is also
      // found by the name it is stored under.
      std::string stored;
      const bool cut = Catalogued(f.family, stored);
      const bool named = exact ? (f.family == name || (cut && stored == name))
                               : (EqualsIgnoringAsciiCase(f.family, name) ||
                                  (cut && EqualsIgnoringAsciiCase(stored, name)));
      if (!named) continue;
      if (IsBoldWeight(f.weight) != wantBold || f.italic != wantItalic) continue;
      if (best < 0) {
        best = i;
        continue;
      }
      const InstalledFace& b = faces[std::size_t(best)];
      const auto key = [&](const InstalledFace& x) {
        return std::make_tuple(std::abs(x.weight - wantWeight), FormatRank(x.format));
      };
      if (key(f) < key(b)) best = i;
    }
    return best;
  };
  const int exact = pick(true);
  return exact >= 0 ? exact : pick(false);
}

// 0, 1, ..., n - 1 without a vector of them.
struct AllFaces {
  struct Iter {
    int i;
    int operator*() const { return i; }
    Iter& operator++() { return ++i, *this; }
    bool operator!=(const Iter& o) const { return i != o.i; }
  };
  int n;
  Iter begin() const { return {0}; }
  Iter end() const { return {n}; }
};

}  // namespace

int TInstalledFaceIndex::Find(const std::string& name, char style) const {
  const auto it = byName_.find(AsciiLower(name));
  if (it == byName_.end()) return -1;
  // The candidates are in face order, as a walk over all faces meets them.
  return PickFace(*faces_, it->second, name, style);
}

int FindInstalledFace(const std::vector<InstalledFace>& faces, const std::string& name, char style) {
  return PickFace(faces, AllFaces{static_cast<int>(faces.size())}, name, style);
}

}  // namespace zor
