#include "platform/fonts/font_origin.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/ascii.h"
#include "engine/database/debian_copyright.h"
#include "engine/database/font_licence.h"
#include "platform/fonts/face_checks.h"

namespace zor {

namespace {

namespace fs = std::filesystem;

// Only font files are kept from dpkg's lists: the lists of a desktop name
// hundreds of thousands of files.
bool IsFontFileName(const std::string& path) {
  static const char* const kExtensions[] = {".ttf", ".otf", ".ttc", ".otc", ".pfb", ".pfa", ".t1",
                                            ".woff", ".woff2", ".cff", ".dfont"};
  const std::size_t dot = path.rfind('.');
  // The limit counts the dot: ".woff2" and ".dfont" have six characters, so a longer tail is
  // refused before a lower-case copy is made.
  if (dot == std::string::npos || path.size() - dot > 6) return false;
  const std::string ext = AsciiLower(path.substr(dot));
  for (const char* e : kExtensions)
    if (ext == e) return true;
  return false;
}

// When the file cannot be opened, text keeps its old content, so callers must test the result or
// clear it. An empty file succeeds with empty text.
bool ReadText(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

// Three bytes reach 0xFFFF, which is all that four hex digits can give. 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// A JSON string starting at text[i] == '"'; i ends after its closing quote.
// An unterminated string leaves i at the end and counts as none.
std::string JsonString(const std::string& text, std::size_t& i) {
  std::string out;
  for (++i; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char e = text[++i];
    switch (e) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'u':
        if (i + 4 < text.size()) {
          unsigned cp = 0;
          bool ok = true;
          for (int k = 1; k <= 4; ++k) {
            const char h = text[i + std::size_t(k)];
            cp = cp * 16 + unsigned(h >= '0' && h <= '9'   ? h - '0'
                                    : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                    : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                           : (ok = false, 0));
          }
          if (ok) {
            // Surrogate halves are not joined: each becomes U+FFFD, so a pair yields two.
            AppendUtf8(out, (cp >= 0xD800 && cp < 0xE000) ? 0xFFFD : cp);
            i += 4;
          }
        }
        break;
      default: out += e;  // \" \\ \/
    }
  }
  if (i >= text.size()) return {};
  ++i;
  return out;
}

void SkipBlanks(const std::string& text, std::size_t& i) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
}

}  // namespace

// Scans without validating: the stack gives the nesting depth, and strings are consumed whole so
// that brackets inside them do not count. Numbers and literals are passed over one character at a
// time.
TPackageJson ParsePackageJson(const std::string& text) {
  TPackageJson out;
  std::vector<char> open;  // the containers around the position
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '{' || c == '[') {
      open.push_back(c);
      ++i;
    } else if (c == '}' || c == ']') {
      if (!open.empty()) open.pop_back();
      ++i;
    } else if (c == '"') {
      const std::string word = JsonString(text, i);
      // Exactly one open object means a top-level member. A "name" inside "repository": {...} or
      // in an array is read past but not taken.
      if (open.size() != 1 || open.back() != '{') continue;
      SkipBlanks(text, i);
      if (i >= text.size() || text[i] != ':') continue;
      ++i;
      SkipBlanks(text, i);
      // A value that is not a string leaves i on its first character, so the main loop still
      // counts its bracket. "license": {"type": "MIT"} thus leaves license empty.
      if (i >= text.size() || text[i] != '"') continue;
      const std::string value = JsonString(text, i);
      std::string* member = word == "name"      ? &out.name
                            : word == "version" ? &out.version
                            : word == "license" ? &out.license
                            : word == "family"  ? &out.family
                                                : nullptr;
      // The first of a member counts, as most readers take it.
      if (member && member->empty()) *member = value;
    } else {
      ++i;
    }
  }
  return out;
}

TFontOriginFinder::TFontOriginFinder(std::string dpkgInfoDir, std::string docRoot)
    : infoDir_(std::move(dpkgInfoDir)), docRoot_(std::move(docRoot)) {}

std::string TFontOriginFinder::DebianLicenceOf(const std::string& file, const std::string& package) {
  // The name becomes one folder of the path below, so names that would lead to another folder are
  // refused.
  if (package.empty() || package.find('/') != std::string::npos || package == "." || package == "..") return {};
  static const std::string kDebianTree = "/sources/debian/";
  fs::path root = docRoot_;
  // For "/x/sources/debian/fonts-a/usr/a.ttf" the root becomes "/x/sources/debian/fonts-a",
  // replacing docRoot_.
  if (const std::size_t at = file.rfind(kDebianTree); at != std::string::npos)
    root = file.substr(0, at + kDebianTree.size()) + package;
  const std::string path = (root / "usr/share/doc" / package / "copyright").string();
  auto it = copyrights_.find(path);
  if (it == copyrights_.end()) {
    std::string text;
    // A missing file is stored as empty text, so it is not tried again for the package's other
    // fonts.
    if (!ReadText(path, text)) text.clear();
    it = copyrights_.emplace(path, std::move(text)).first;
  }
  return DebianCopyrightLicence(it->second, file);
}

// The result points into dpkgFiles_, whose nodes stay put, and is null when no list names the
// file.
const std::string* TFontOriginFinder::dpkgPackageOf(const std::string& file) {
  if (!indexed_) {
    // Set before reading, so an unreadable folder is not tried again at each file.
    indexed_ = true;
    std::error_code ec;
    for (fs::directory_iterator it(infoDir_, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& list = it->path();
      if (list.extension() != ".list") continue;
      std::string package = list.stem().string();
      package = package.substr(0, package.find(':'));  // "libfoo:amd64"
      std::ifstream in(list);
      std::string line;
      // emplace keeps the first package met for a path, so a second list naming the same file
      // changes nothing.
      while (std::getline(in, line))
        if (IsFontFileName(line)) dpkgFiles_.emplace(line, package);
    }
  }
  if (auto it = dpkgFiles_.find(file); it != dpkgFiles_.end()) return &it->second;
  std::error_code ec;
  // The path as given is tried first because a list may name the link itself; only then is the
  // link's target looked up. A file that does not exist ends as not found.
  const fs::path real = fs::canonical(file, ec);
  if (!ec)
    if (auto it = dpkgFiles_.find(real.string()); it != dpkgFiles_.end()) return &it->second;
  return nullptr;
}

TFontFileOrigin TFontOriginFinder::Of(const std::string& file) {
  static const std::string kDebianTree = "/sources/debian/";
  // The last occurrence counts, and the package is the part up to the next slash. An empty part,
  // or a file lying directly in the tree, falls through to the other checks.
  if (const std::size_t at = file.rfind(kDebianTree); at != std::string::npos) {
    const std::size_t start = at + kDebianTree.size();
    const std::size_t end = file.find('/', start);
    if (end != std::string::npos && end > start)
      return {FontSourceKind::Debian, file.substr(start, end - start), {}, {}};
  }
  // node_modules/@fontsource/<id>/...: the package folder is the one below "@fontsource".
  const fs::path path(file);
  // Climbs from the file's folder: for ".../@fontsource/lora/files/a.woff2" it tries "files", then
  // "lora", whose parent is the scope folder.
  for (fs::path dir = path.parent_path(); dir.has_relative_path() && dir != dir.parent_path();
       dir = dir.parent_path()) {
    const fs::path scope = dir.parent_path();
    if (scope.filename() != "@fontsource" || scope.parent_path().filename() != "node_modules") continue;
    const std::string key = dir.string();
    if (auto it = packageJsons_.find(key); it != packageJsons_.end()) return it->second;
    TFontFileOrigin origin;
    std::string text;
    if (ReadText(dir / "package.json", text)) {
      const TPackageJson json = ParsePackageJson(text);
      // The name alone makes the package.json usable; without a version the "@version" tail is
      // dropped.
      if (!json.name.empty()) {
        origin.kind = FontSourceKind::Fontsource;
        origin.package = json.name + (json.version.empty() ? "" : "@" + json.version);
        origin.declaredLicence = json.license;
      }
    }
    if (origin.kind != FontSourceKind::Fontsource) {
      // A package without a usable package.json still names itself by its folder.
      origin.kind = FontSourceKind::Fontsource;
      origin.package = "@fontsource/" + dir.filename().string();
    }
    // Read whether or not package.json was usable, so the family can be known even when the name
    // came from the folder.
    if (ReadText(dir / "metadata.json", text)) origin.family = ParsePackageJson(text).family;
    packageJsons_.emplace(key, origin);
    return origin;
  }
  if (const std::string* package = dpkgPackageOf(file)) return {FontSourceKind::Debian, *package, {}, {}};
  return {};
}

TFontsourceFileStyle FontsourceFileStyle(const std::string& fileName) {
  // <id>-<subset>-<weight>-<normal|italic>.<woff2|woff>
  std::string name = fs::path(fileName).filename().string();
  for (const char* ext : {".woff2", ".woff"}) {
    const std::string e = ext;
    if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) {
      name.resize(name.size() - e.size());
      break;
    }
    // Reached with ".woff" only when neither ending matched, since a match leaves the loop.
    if (e == ".woff") return {};
  }
  const std::size_t dash = name.rfind('-');
  // Guards the unsigned subtractions below: dash - 4 must not fall under zero.
  if (dash == std::string::npos || dash < 4) return {};
  const std::string slant = name.substr(dash + 1);
  if (slant != "normal" && slant != "italic") return {};
  // In "lora-latin-300-italic" the last dash is at 14, so the weight is at 11 to 13 and its own
  // dash at 10. Only whole hundreds from 100 to 900 pass; "lora-latin-wght-normal" gives none.
  const std::string weight = name.substr(dash - 3, 3);
  if (name[dash - 4] != '-' || weight[0] < '1' || weight[0] > '9' || weight[1] != '0' || weight[2] != '0')
    return {};
  return {true, (weight[0] - '0') * 100, slant == "italic"};
}

std::string FontsourceFamily(const std::string& family, int weight) {
  static const char* const kWords[] = {"Thin",   "ExtraLight", "Light",     "",     "Medium",
                                       "SemiBold", "",         "ExtraBold", "Black"};
  // 300 gives k = 2, "Light". The empty words at 400 and 700 return the plain family, as do
  // weights off the hundreds such as 450.
  const int k = weight / 100 - 1;
  if (k < 0 || k > 8 || weight % 100 != 0 || kWords[k][0] == '\0') return family;
  return family + " " + kWords[k];
}

void FindFaceOrigins(std::vector<InstalledFace>& faces, TFontOriginFinder& finder) {
  for (InstalledFace& face : faces) {
    const TFontFileOrigin found = finder.Of(face.file);
    TFontOrigin& o = face.origin;
    o.kind = found.kind;
    o.package = found.package;
    // A licence already found in the font takes precedence; the package's declaration only fills a
    // gap.
    if (o.licence.empty() || o.licence == "unknown") o.licence = FontLicence({}, {}, {}, found.declaredLicence);
    if (o.kind == FontSourceKind::Debian && o.licence == "unknown")
      if (std::string l = finder.DebianLicenceOf(face.file, o.package); !l.empty()) o.licence = std::move(l);
    if (o.kind != FontSourceKind::Fontsource) {
      o.family.clear();
      continue;
    }
    const TFontsourceFileStyle style = FontsourceFileStyle(face.file);
    // A file name gives one weight for the whole file, so it is not applied to a named instance.
    if (!found.family.empty() && style.valid && !IsNamedInstanceIndex(face.index)) {
      o.family = found.family;
      // origin.family keeps the plain name while the face gets the weight word: "Lora" at 500
      // becomes "Lora Medium".
      face.family = FontsourceFamily(found.family, style.weight);
      face.weight = style.weight;
      face.italic = style.italic;
    } else if (o.family.empty()) {
      o.family = face.family;
    }
  }
}

void FindFaceOrigins(std::vector<InstalledFace>& faces) {
  // The caches last for this one call, so each call reads dpkg's lists anew if it needs them.
  TFontOriginFinder finder;
  FindFaceOrigins(faces, finder);
}

}  // namespace zor
