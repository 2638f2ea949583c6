/*
 * Finds files by ASCII case-insensitive names on a case-sensitive file system. ResolvePath walks
 * the relative path one component at a time, and each directory is searched under the spelling
 * already found for its parents.
 */
#include "engine/database/resolve_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include "engine/core/ascii.h"

namespace zor {

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<std::string> FindEntryIgnoringCase(const std::string& dir, const std::string& name) {
  struct stat st {};
  // lstat does not follow links, so a dangling link still counts as the exact name, and a hit
  // saves reading the directory.
  if (::lstat((dir + name).c_str(), &st) == 0) return name;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = ::readdir(d)) {
    if (EqualsIgnoringAsciiCase(e->d_name, name) && (!best || *best > e->d_name)) best = e->d_name;
  }
  ::closedir(d);
  return best;
}

std::string ResolvePath(const std::string& dir, const std::string& relative) {
  std::string result = dir;
  if (!result.empty() && result.back() != '/') result += '/';
  bool present = true;  // once a component is missing, nothing below it exists
  std::size_t pos = 0;
  while (pos <= relative.size()) {
    std::size_t end = relative.find('/', pos);
    if (end == std::string::npos) end = relative.size();
    const std::string part = relative.substr(pos, end - pos);
    if (part.empty() || part == "." || part == "..") {
      result += part;
    } else if (present) {
      // result is empty or ends in "/" here, as FindEntryIgnoringCase needs to join the names.
      const auto found = FindEntryIgnoringCase(result, part);
      present = found.has_value();
      result += found ? *found : part;
    } else {
      result += part;
    }
    if (end == relative.size()) break;
    result += '/';
    pos = end + 1;
  }
  return result;
}

}  // namespace zor
