#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/atomic_file.h"

namespace zor {

// An initialisation file of the classic model: "[section]" headers followed
// by "key=value" lines.
//
// Reading:
// - Section and key names are compared without regard to ASCII case, and
//   blanks (space, tab) around them are ignored.
// - A value is everything after the first '=' of its line, taken literally
//   (no quotes, escapes or lists); only its leading blanks and its trailing
//   blanks and CR are dropped.
// - A header needs its closing ']'; text after it is ignored. Lines starting
//   with ';' are comments; lines that are neither header nor key line, and
//   key lines before the first header, belong to no key.
// - Of duplicate sections only the first counts, and in it the first of
//   duplicate keys.
// - Lines may end in LF or CR LF; the last line may lack its end.
//
// Writing changes as little as possible: the first matching key line is
// rewritten as "key=value" in place; a missing key is added after the last
// key line of the section (or right after its header); a missing section is
// added at the end, after one empty line. Every other line keeps its bytes,
// comments and unreadable lines included. New lines take the line end of the
// file's first line (LF in a new file).
class IniFile {
 public:
  IniFile() = default;
  static IniFile Parse(std::string_view bytes);
  // An empty model when the file does not exist; nullopt when it exists but
  // cannot be read (so that a write never replaces a file it could not read).
  static std::optional<IniFile> Load(const std::filesystem::path& path);

  // The value, or nullopt when the section or key is missing.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Sets the value; false (model unchanged) when the names or the value cannot
  // be written without changing the meaning of the file (see IsValidIni*).
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  std::string Serialize() const;

 private:
  struct Line {
    std::string text;  // without its end
    std::string end;   // "\n", "\r\n", or "" for a last line without end
  };
  std::string newLineEnd() const;
  std::vector<Line> lines_;
};

// Names and values that survive a write and read back unchanged in meaning:
// no line breaks or NUL anywhere; a section name not blank and without ']';
// a key not blank, without '=', and not starting with '[' or ';'.
bool IsValidIniSection(std::string_view section);
bool IsValidIniKey(std::string_view key);
bool IsValidIniValue(std::string_view value);

// One key of one file. Read: nullopt when the file, section or key is
// missing or the file is unreadable. Write: replaces the file atomically
// (the old file stays whole if anything fails), creating missing
// directories; a failure, saying why, with the file untouched, when the
// names or value are not valid, the existing file cannot be read or is not
// writable, or the replacement fails.
std::optional<std::string> ReadIniValue(const std::filesystem::path& path, std::string_view section,
                                        std::string_view key);
FileResult WriteIniValue(const std::filesystem::path& path, std::string_view section,
                         std::string_view key, std::string_view value);

}  // namespace zor
