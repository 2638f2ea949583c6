/*
 * Keeps the directory in a form that file names can be appended to, and resolves both catalogue
 * names against it on each call.
 */
#include "engine/database/database.h"

#include "engine/database/database_layout.h"

namespace zor {

void TDatabase::SetDataDirectory(const std::string& path) {
  dir_ = path;
  if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
}

std::string TDatabase::CatalogueFileName() const { return ResolvePath(dir_, kCatalogueName); }
std::string TDatabase::SortedCatalogueFileName() const { return ResolvePath(dir_, kSortedCatalogueName); }

}  // namespace zor
