/*
 * Reads, queries and extends the text file that records where each catalogued font comes from.
 * Loading goes from the file's bytes through line splitting and unescaping to a list of sources,
 * and formatting does the reverse, so the two sides must agree on field order and escapes. Adding
 * is a read, merge and rewrite of the whole file, which is why it demands the database's write
 * lock. Names and codes are normalised before they are compared, so padding makes no difference to
 * identity.
 */
#include "engine/database/font_sources.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <tuple>
#include <stdexcept>

#include "engine/core/atomic_file.h"
#include "engine/core/errors.h"
#include "engine/core/fd_file.h"
#include "engine/database/database.h"
#include "engine/database/resolve_path.h"
#include "engine/database/write_lock.h"

namespace zor {

namespace {

// A few lines a font; anything far larger is no sources file.
constexpr std::int64_t kMaxFileBytes = 256ll << 20;

// Leaves no raw tab or line break in a field, which is what allows the reader to split on them
// first and unescape afterwards.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

// Returns false for an unknown escape or a lone backslash at the end; out then holds only the part
// decoded so far.
bool Unescape(const std::string& s, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i == s.size()) return false;
    switch (s[i]) {
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: return false;
    }
  }
  return true;
}

// Compares with the words FontSourceKindName writes, so reading and writing cannot drift apart; a
// new kind has to be added to this list as well to be readable.
bool ParseKind(const std::string& word, FontSourceKind& kind) {
  for (FontSourceKind k : {FontSourceKind::Debian, FontSourceKind::Fontsource, FontSourceKind::File})
    if (word == FontSourceKindName(k)) {
      kind = k;
      return true;
    }
  return false;
}

// On false, s may be partly filled, so the caller must discard it.
bool ParseLine(const std::string& line, TFontSource& s) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    std::string field;
    // Splitting precedes unescaping: a tab within a field is stored as a backslash and a "t", and
    // so cannot be taken for a separator.
    if (!Unescape(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start), field))
      return false;
    fields.push_back(std::move(field));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  if (fields.size() < 6) return false;
  s.name = fields[0];
  s.code = fields[1];
  // Lengths are checked after unescaping, so the code is three bytes as stored, blanks included:
  // "BH " passes and "BH" does not.
  if (s.name.empty() || s.code.size() != 3 || fields[2].size() != 1) return false;
  s.style = fields[2][0];
  if (s.style != ' ' && s.style != '1' && s.style != '2' && s.style != '3') return false;
  if (!ParseKind(fields[3], s.kind)) return false;
  s.package.clear();
  s.family.clear();
  if (s.kind == FontSourceKind::Fontsource) {
    const std::size_t blank = fields[4].find(' ');
    s.package = fields[4].substr(0, blank);
    if (blank != std::string::npos) s.family = fields[4].substr(blank + 1);
  } else {
    s.package = fields[4];
  }
  s.licence = fields[5].empty() ? "unknown" : fields[5];
  return true;
}

bool ReadSourcesFile(const std::string& path, std::string& text) {
  // O_NONBLOCK: a FIFO under the file's name must not hang a reader.
  FdFile f = FdFile::Open(path, O_RDONLY | O_NONBLOCK);
  if (!f.isOpen() || f.type() != S_IFREG) return false;
  const std::int64_t size = f.size();
  if (size < 0 || size > kMaxFileBytes) return false;
  text.assign(std::size_t(size), '\0');
  // Shrinks the text to the count actually read, which may be less than the size asked for a
  // moment before.
  text.resize(f.readAt(text.data(), text.size(), 0));
  return true;
}

// What makes two lines one: identity, kind and package.
using SourceKey = std::tuple<std::string, std::string, char, FontSourceKind, std::string>;
// Family and licence are not part of the key, so a source differing only in these counts as
// already known and the line on file stays.
SourceKey KeyOf(const TFontSource& s) { return {s.name, s.code, s.style, s.kind, s.package}; }

}  // namespace

const char* FontSourceKindName(FontSourceKind kind) {
  switch (kind) {
    case FontSourceKind::Debian: return "debian";
    case FontSourceKind::Fontsource: return "fontsource";
    case FontSourceKind::File: break;
  }
  return "file";
}

TFontSource MakeFontSource(const TFontEntry& entry, const TFontOrigin& origin) {
  TFontSource s;
  s.name = WithoutTrailingBlanks(entry.Name);
  s.code = entry.Code;
  // Pads a short code with blanks or cuts a long one, because ParseLine rejects any code that is
  // not three bytes.
  s.code.resize(3, ' ');
  s.style = entry.Style;
  s.kind = origin.kind;
  s.package = origin.package;
  // The family is kept for this kind alone, as the lines of the other kinds have no place for it.
  if (origin.kind == FontSourceKind::Fontsource) s.family = origin.family;
  s.licence = origin.licence.empty() ? std::string("unknown") : origin.licence;
  return s;
}

std::string FormatFontSources(const std::vector<TFontSource>& sources) {
  std::string text =
      "# Where each catalogued font comes from, one source a line, tab-separated:\n"
      "# name, foundry code, style, kind (debian | fontsource | file), source, licence.\n";
  for (const TFontSource& s : sources) {
    std::string source = s.package;
    // The blank is written only with a family, matching the split in ParseLine.
    if (s.kind == FontSourceKind::Fontsource && !s.family.empty()) source += ' ' + s.family;
    text += Escape(s.name) + '\t' + Escape(s.code) + '\t' + std::string(1, s.style) + '\t' +
            FontSourceKindName(s.kind) + '\t' + Escape(source) + '\t' +
            Escape(s.licence.empty() ? std::string("unknown") : s.licence) + '\n';
  }
  return text;
}

std::vector<TFontSource> ParseFontSources(const std::string& text) {
  std::vector<TFontSource> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    TFontSource s;
    // A malformed line is dropped on its own and the lines after it are still read.
    if (ParseLine(line, s)) out.push_back(std::move(s));
  }
  return out;
}

TFontSources TFontSources::Load(const TDatabase& db) {
  std::string text;
  if (!ReadSourcesFile(ResolvePath(db.DataDirectory(), kSourcesFileName), text)) return {};
  return TFontSources(ParseFontSources(text));
}

std::vector<TFontSource> TFontSources::Of(const std::string& name, const std::string& code, char style) const {
  // Both sides are trimmed, so a code passed as "BH" finds the stored "BH ".
  const std::string n = WithoutTrailingBlanks(name), c = WithoutTrailingBlanks(code);
  std::vector<TFontSource> out;
  for (const TFontSource& s : sources_)
    if (s.style == style && WithoutTrailingBlanks(s.name) == n && WithoutTrailingBlanks(s.code) == c) out.push_back(s);
  return out;
}

void AddFontSources(const TDatabase& db, const TDatabaseWriteLock& held, const std::vector<TFontSource>& add) {
  // Checked before the file is read: without the right lock, another writer could change the file
  // between the load and the rewrite, and its additions would be lost.
  if (!held.Covers(db.DataDirectory()))
    throw std::invalid_argument("the write lock held is not the one of the database " + db.DataDirectory());
  std::vector<TFontSource> all = TFontSources::Load(db).All();
  std::set<SourceKey> known;
  for (const TFontSource& s : all) known.insert(KeyOf(s));
  bool changed = false;
  // Taken by value, because the name and code are normalised before the key is built; otherwise a
  // padded name would count as a new source.
  for (TFontSource s : add) {
    s.name = WithoutTrailingBlanks(s.name);
    s.code.resize(3, ' ');
    if (s.kind == FontSourceKind::File && s.package.empty() && (s.licence.empty() || s.licence == "unknown"))
      continue;
    // Inserting while testing also catches duplicates within add itself, not just those already in
    // the file.
    if (!known.insert(KeyOf(s)).second) continue;
    all.push_back(std::move(s));
    changed = true;
  }
  if (!changed) return;
  const std::string path = ResolvePath(db.DataDirectory(), kSourcesFileName);
  if (const FileResult r = WriteFileAtomically(path, FormatFontSources(all)); !r)
    throw ZorError("Cannot write the font sources " + path + ": " + r.error());
}

}  // namespace zor
