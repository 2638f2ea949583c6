/*
 * Builds picture paths from a per-folder cache of names, filled on the first request for that
 * folder. A lookup tries the exact spelling, then the ASCII-folded one, and a name found neither
 * way is entered as if its file existed.
 */
#include "engine/database/picture_folders.h"

#include <dirent.h>

#include "engine/core/ascii.h"

namespace zor {

TPictureFolders::Folder& TPictureFolders::FolderOf(const std::string& relative) {
  const auto found = folders_.find(relative);
  if (found != folders_.end()) return found->second;
  Folder& f = folders_[relative];
  f.path = ResolvePath(dir_, relative) + "/";
  if (DIR* d = ::opendir(f.path.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      f.names.insert(name);
      // With a.BMP and A.BMP on disk, the byte-wise smaller A.BMP wins in whichever order readdir
      // lists them, as in FindEntryIgnoringCase.
      auto [at, fresh] = f.byFolded.emplace(AsciiLower(name), name);
      if (!fresh && name < at->second) at->second = name;
    }
    ::closedir(d);
  }
  return f;
}

std::string TPictureFolders::PictureFileName(const TFontEntry& entry) {
  const auto place = PicturePlaceOf(entry);
  return place ? Path(place->folder, place->file) : std::string();
}

std::string TPictureFolders::Path(const std::string& folder, const std::string& file) {
  Folder& f = FolderOf(folder);
  std::string name = file;
  if (!f.names.count(name)) {
    const auto spelled = f.byFolded.find(AsciiLower(name));
    if (spelled != f.byFolded.end()) {
      name = spelled->second;
    } else {
      f.names.insert(name);
      f.byFolded.emplace(AsciiLower(name), name);
    }
  }
  return f.path + name;
}

}  // namespace zor
