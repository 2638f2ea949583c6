#pragma once
#include <string>
#include <vector>

#include "engine/database/font_entry.h"

namespace zor {

class TDatabase;
class TDatabaseWriteLock;

// Where the catalogued fonts come from and under which licence, kept beside
// the catalogue in SOURCES.TXT (the catalogue record has no room for it). A
// font merged from several sources (the same design from Debian and from
// Google Fonts, two versions of one file) has a line for each. A database
// without the file (made before, or by hand) simply has no sources.
//
// The file is UTF-8 text, one source a line, lines ending in LF (a CR before
// it is ignored); lines starting with "#" are comments. Six fields separated
// by tabs:
//   name    the catalogue name as stored (no trailing blanks)
//   code    the foundry code, its 3 bytes as stored ("PRI", "BH ")
//   style   the style character: ' ', '1' bold, '2' italic, '3' bold italic
//   kind    debian | fontsource | file
//   source  debian: the package name ("fonts-ebgaramond");
//           fontsource: the npm package and version, a blank, the Google
//           Fonts family name ("@fontsource/eb-garamond@5.0.8 EB Garamond");
//           file: empty (a font file of unknown origin)
//   licence short form ("OFL-1.1", "Apache-2.0", "GPL-2.0+ with font
//           exception", ...) or "unknown"
// A tab, LF, CR or backslash inside a field is written as \t, \n, \r, \\.
// Readers skip lines with fewer fields, an unknown kind, a style or code of
// the wrong shape, or a bad escape; fields after the sixth are ignored (for
// later additions).
enum class FontSourceKind { Debian, Fontsource, File };

struct TFontSource {
  std::string name;
  std::string code;  // 3 bytes
  char style = ' ';
  FontSourceKind kind = FontSourceKind::File;
  std::string package;  // Debian package, or npm package@version
  std::string family;   // Google Fonts family name (fontsource only)
  std::string licence = "unknown";
  friend bool operator==(const TFontSource&, const TFontSource&) = default;
};

// Where one font file comes from, as the platform finds it when it lists
// the installed fonts; the catalogue identity is added when it is built.
struct TFontOrigin {
  FontSourceKind kind = FontSourceKind::File;
  std::string package;  // Debian package, or npm package@version
  std::string family;   // Google Fonts family name (fontsource only)
  std::string licence = "unknown";
  friend bool operator==(const TFontOrigin&, const TFontOrigin&) = default;
};

// The source line of a catalogued font from one origin.
TFontSource MakeFontSource(const TFontEntry& entry, const TFontOrigin& origin);

inline constexpr const char* kSourcesFileName = "SOURCES.TXT";

// "debian", "fontsource", "file".
const char* FontSourceKindName(FontSourceKind kind);

// The file's text for the sources, with a comment header.
std::string FormatFontSources(const std::vector<TFontSource>& sources);
// The sources of the text, as readers take them (see above), in file order.
std::vector<TFontSource> ParseFontSources(const std::string& text);

// The sources of one database, for the views that say where to get a font.
class TFontSources {
 public:
  TFontSources() = default;
  explicit TFontSources(std::vector<TFontSource> sources) : sources_(std::move(sources)) {}

  // SOURCES.TXT of db (found whatever its case); no sources when it is
  // missing or cannot be read.
  static TFontSources Load(const TDatabase& db);

  const std::vector<TFontSource>& All() const { return sources_; }
  bool Empty() const { return sources_.empty(); }
  // Every source of the font of that catalogue identity, in file order. The
  // name and code are compared as records store them (trailing blanks of
  // the name and code ignored).
  std::vector<TFontSource> Of(const std::string& name, const std::string& code, char style) const;

 private:
  std::vector<TFontSource> sources_;
};

// Adds the sources db's SOURCES.TXT does not hold yet (same identity, kind
// and package), rewriting the file atomically; nothing is written when all
// are there. A source that tells nothing (a file of unknown origin and
// licence) is left out. For a writer holding db's write lock (else
// std::invalid_argument). Throws ZorError when the file cannot be written.
void AddFontSources(const TDatabase& db, const TDatabaseWriteLock& held, const std::vector<TFontSource>& add);

}  // namespace zor
