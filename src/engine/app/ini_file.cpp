/*
 * Loads an INI file as a list of lines, looks up or changes one key, and writes the lines back.
 * Parse keeps the text and the end of a line apart without interpreting them; Get and Set run
 * ParseLine over the lines on every call, so the raw text is the only state. ReadIniValue is Load
 * followed by Get. WriteIniValue resolves links, loads the target, lets Set edit the lines in
 * memory and hands the serialized whole to WriteFileAtomically.
 */
#include "engine/app/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/core/ascii.h"
#include "engine/core/atomic_file.h"
#include "engine/core/fd_file.h"

namespace zor {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool NamesEqual(std::string_view a, std::string_view b) {
  return EqualsIgnoringAsciiCase(TrimBlanks(a), TrimBlanks(b));
}

bool HasLineBreakOrNul(std::string_view s) {
  // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the view
  // would end before it.
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

enum class LineKind { kOther, kSection, kKey };

struct ParsedLine {
  LineKind kind = LineKind::kOther;
  std::string_view name;   // section or key, trimmed
  std::string_view value;  // key lines only
};

// The name and value returned are views into text, so they hold only as long as the caller's line
// is neither changed nor destroyed.
ParsedLine ParseLine(std::string_view text) {
  ParsedLine out;
  std::string_view s = text;
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  if (s.empty() || s.front() == ';') return out;
  if (s.front() == '[') {
    // The first ']' closes the name: "[a]b]" is section "a".
    const std::size_t close = s.find(']');
    if (close == std::string_view::npos) return out;
    out.kind = LineKind::kSection;
    out.name = TrimBlanks(s.substr(1, close - 1));
    return out;
  }
  const std::size_t eq = s.find('=');
  if (eq == std::string_view::npos) return out;
  const std::string_view key = TrimBlanks(s.substr(0, eq));
  if (key.empty()) return out;
  // A CR can still end the value when the last line has no LF, because Parse takes off only a CR
  // that stands directly before an LF.
  std::string_view value = s.substr(eq + 1);
  while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
  while (!value.empty() && (IsBlank(value.back()) || value.back() == '\r')) value.remove_suffix(1);
  out.kind = LineKind::kKey;
  out.name = key;
  out.value = value;
  return out;
}

// Reads a whole file. nullopt on any failure; *missing tells a file that is
// simply not there (which reads as empty) from one that cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, bool* missing) {
  *missing = false;
  FdFile file = FdFile::Open(path, O_RDONLY);
  // ENOTDIR counts as missing too: a parent in the path is then not a directory, so no such file
  // can exist.
  if (!file.isOpen()) {
    *missing = (file.errorNumber() == ENOENT || file.errorNumber() == ENOTDIR);
    return std::nullopt;
  }
  // A directory or device is a failure but not missing, so Load returns nullopt instead of an
  // empty model.
  if (file.type() != S_IFREG) return std::nullopt;
  std::string bytes;
  if (!file.readAll(bytes)) return std::nullopt;
  return bytes;
}

}  // namespace

bool IsValidIniSection(std::string_view section) {
  return !HasLineBreakOrNul(section) && !TrimBlanks(section).empty() &&
         section.find(']') == std::string_view::npos;
}

// Each refused form would read back as something else. Key "a=b" with value "c" gives the line
// "a=b=c", which ParseLine splits at the first '=' into key "a" and value "b=c"; a leading '[' or
// ';' would make it a header or a comment.
bool IsValidIniKey(std::string_view key) {
  const std::string_view k = TrimBlanks(key);
  return !HasLineBreakOrNul(key) && !k.empty() && k.find('=') == std::string_view::npos &&
         k.front() != '[' && k.front() != ';';
}

bool IsValidIniValue(std::string_view value) { return !HasLineBreakOrNul(value); }

// "a\r\nb" becomes the line "a" with end "\r\n" and the line "b" with an empty end, so Serialize
// can return the same bytes. Empty input gives no lines, and a final LF adds no empty line after
// it.
IniFile IniFile::Parse(std::string_view bytes) {
  IniFile file;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t nl = bytes.find('\n', pos);
    Line line;
    if (nl == std::string_view::npos) {
      line.text = std::string(bytes.substr(pos));
      pos = bytes.size();
    } else {
      std::string_view text = bytes.substr(pos, nl - pos);
      if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
        line.end = "\r\n";
      } else {
        line.end = "\n";
      }
      line.text = std::string(text);
      pos = nl + 1;
    }
    file.lines_.push_back(std::move(line));
  }
  return file;
}

std::optional<IniFile> IniFile::Load(const std::filesystem::path& path) {
  bool missing = false;
  const std::optional<std::string> bytes = ReadWholeFile(path, &missing);
  if (bytes) return Parse(*bytes);
  if (missing) return IniFile();
  return std::nullopt;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  bool inSection = false;
  for (const Line& line : lines_) {
    const ParsedLine p = ParseLine(line.text);
    if (p.kind == LineKind::kSection) {
      if (inSection) break;  // a later section of the same name does not count
      inSection = NamesEqual(p.name, section);
    } else if (inSection && p.kind == LineKind::kKey && NamesEqual(p.name, key)) {
      return std::string(p.value);
    }
  }
  return std::nullopt;
}

// Only the last line can lack an end, so this is the first line's end unless the file is empty or
// a single unended line.
std::string IniFile::newLineEnd() const {
  for (const Line& line : lines_)
    if (!line.end.empty()) return line.end;
  return "\n";
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  if (!IsValidIniSection(section) || !IsValidIniKey(key) || !IsValidIniValue(value)) return false;
  const std::string eol = newLineEnd();
  const std::string newKeyLine = std::string(TrimBlanks(key)) + "=" + std::string(value);

  // Find the first section of that name and, in it, the key or the place
  // after its last key line.
  std::size_t header = lines_.size();
  // In both indexes lines_.size() stands for "not found"; no line is inserted until the loop is
  // over, so that mark stays valid throughout.
  std::size_t insertAfter = lines_.size();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const ParsedLine p = ParseLine(lines_[i].text);
    if (p.kind == LineKind::kSection) {
      // The next header of any name ends the search, so a key in a later section of the same name
      // is not touched.
      if (header != lines_.size()) break;
      // Starting insertAfter at the header puts the new key directly below it when the section has
      // no key lines.
      if (NamesEqual(p.name, section)) header = insertAfter = i;
    } else if (header != lines_.size() && p.kind == LineKind::kKey) {
      // p.name points into the text about to be replaced. The new string is built in full before
      // the assignment, so the view is still good when it is read.
      if (NamesEqual(p.name, key)) {
        // Keep the file's own spelling of the key.
        lines_[i].text = std::string(p.name) + "=" + std::string(value);
        return true;
      }
      insertAfter = i;
    }
  }

  if (header != lines_.size()) {
    // Without this an unended last line would run into the new one: "a=1" and "b=2" would become
    // "a=1b=2".
    if (lines_[insertAfter].end.empty()) lines_[insertAfter].end = eol;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAfter) + 1,
                  Line{newKeyLine, eol});
    return true;
  }

  if (!lines_.empty()) {
    if (lines_.back().end.empty()) lines_.back().end = eol;
    // A blank last line already separates the sections, so no second one is added; an empty file
    // gets none either.
    if (!TrimBlanks(lines_.back().text).empty()) lines_.push_back(Line{"", eol});
  }
  lines_.push_back(Line{"[" + std::string(TrimBlanks(section)) + "]", eol});
  lines_.push_back(Line{newKeyLine, eol});
  return true;
}

std::string IniFile::Serialize() const {
  std::string out;
  for (const Line& line : lines_) {
    out += line.text;
    out += line.end;
  }
  return out;
}

namespace {

// The file a write goes to: a symbolic link is followed to its target, a
// dangling one too (the target is then created), so the user's link is
// never replaced by a file. nullopt for a chain of links that loops.
std::optional<std::filesystem::path> LinkTarget(const std::filesystem::path& path) {
  std::filesystem::path target = path;
  // The limit on hops is what ends a loop of links; a chain still unresolved after 40 steps is
  // given up.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(target, ec)) return target;
    const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) return std::nullopt;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadIniValue(const std::filesystem::path& path, std::string_view section,
                                        std::string_view key) {
  const std::optional<IniFile> file = IniFile::Load(path);
  if (!file) return std::nullopt;
  return file->Get(section, key);
}

FileResult WriteIniValue(const std::filesystem::path& path, std::string_view section,
                         std::string_view key, std::string_view value) {
  const std::string shown = path.string();
  if (path.empty()) return FileResult::Failure("no settings file named");
  // Checked before anything on disk is touched, so invalid names do not leave newly made
  // directories behind.
  if (!IsValidIniSection(section) || !IsValidIniKey(key) || !IsValidIniValue(value))
    return FileResult::Failure(shown + ": not a valid section, key or value for a settings file");
  std::error_code ec;
  const std::optional<std::filesystem::path> resolved = LinkTarget(path);
  if (!resolved) return FileResult::Failure(shown + ": the symbolic links lead nowhere or in a loop");
  // Loading, the access check and the write all use the resolved path; only some messages still
  // show the path as given.
  const std::filesystem::path& target = *resolved;
  std::optional<IniFile> file = IniFile::Load(target);
  if (!file) return FileResult::Failure(target.string() + ": cannot be read as a settings file");
  // A file the user made read-only stays as it is, although the rename would
  // be allowed by the directory.
  if (std::filesystem::exists(target, ec) && ::access(target.c_str(), W_OK) != 0)
    return FileResult::Failure(target.string() + ": cannot write: " + ErrnoText(errno));
  const std::filesystem::path dir = target.parent_path();
  if (!dir.empty()) {
    const bool created = std::filesystem::create_directories(dir, ec);
    if (ec) return FileResult::Failure(dir.string() + ": cannot make the folder: " + ec.message());
    if (created) SyncDirectory(dir.parent_path());
  }
  if (!file->Set(section, key, value))
    return FileResult::Failure(shown + ": not a valid section, key or value for a settings file");
  return WriteFileAtomically(target, file->Serialize());
}

}  // namespace zor
