#pragma once
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/database/database.h"

namespace zor {

// Picture paths for a writer that names many new pictures: the same paths
// as TDatabase::PictureFileName and ResolvePath give, but each folder is
// read once instead of once per picture (a new picture's name is looked
// for, without regard to case, among thousands in its folder). Only for the
// holder of the database's write lock, who alone adds pictures meanwhile:
// each name handed out counts as present from then on. One thread at a time.
class TPictureFolders {
 public:
  explicit TPictureFolders(const TDatabase& db) : dir_(db.DataDirectory()) {}

  // Empty when the entry cannot have a picture.
  std::string PictureFileName(const TFontEntry& entry);
  // The path of a file in a folder of the database (the folder relative to
  // the data directory, the file one component).
  std::string Path(const std::string& folder, const std::string& file);

 private:
  struct Folder {
    std::string path;  // as ResolvePath spells it, ending in "/"
    std::unordered_set<std::string> names;
    std::unordered_map<std::string, std::string> byFolded;  // the smallest spelling of each
  };
  Folder& FolderOf(const std::string& relative);

  std::string dir_;
  std::map<std::string, Folder> folders_;
};

}  // namespace zor
