/*
 * Walks the files and folders a database writer may touch and reports the first symbolic link. The
 * catalogues come first, then the pattern folder and the picture folder, each checked before its
 * contents are listed. An empty message means no link was found; RequireNoLinkedDatabaseFiles
 * turns any other into a ZorError.
 */
#include "engine/database/link_check.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "engine/core/ascii.h"
#include "engine/core/errors.h"
#include "engine/database/database.h"
#include "engine/database/database_file.h"
#include "engine/database/database_layout.h"

namespace zor {

namespace {

// The names in a folder, sorted so the first link found is always the same.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.c_str());
  // A folder that is missing or cannot be opened yields no names, so it adds no link to the
  // result.
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// Accepts the form letter in either case and one or two digits: "a7" and "C63" pass, while "a",
// "b12" and "c100" do not.
bool IsPatternFileName(const std::string& name) {
  if (name.size() < 2 || name.size() > 3) return false;
  const char form = AsciiLower(name[0]);
  if (form != 'a' && form != 'c') return false;
  return std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string FirstLinkedDatabaseFile(const TDatabase& db) {
  const std::string& dir = db.DataDirectory();
  for (const std::string& file : {db.CatalogueFileName(), db.SortedCatalogueFileName()})
    if (std::string link = SymbolicLinkRefusal(file); !link.empty()) return link;
  const std::string patterns = ResolvePath(dir, kPatternFolderName);
  // Must come before Names, because opendir follows a link and would list the folder it leads to.
  if (std::string link = SymbolicLinkRefusal(patterns); !link.empty()) return link;
  // Other names in the pattern folder are passed over, even when they are links.
  for (const std::string& name : Names(patterns))
    if (IsPatternFileName(name))
      if (std::string link = SymbolicLinkRefusal(patterns + "/" + name); !link.empty()) return link;
  const std::string pictures = ResolvePath(dir, kPictureFolderName);
  if (std::string link = SymbolicLinkRefusal(pictures); !link.empty()) return link;
  // Entries here are not filtered by name. A plain file among the code folders is checked itself,
  // and then Names gives nothing for it because it cannot be opened as a folder.
  for (const std::string& code : Names(pictures)) {
    const std::string folder = pictures + "/" + code;
    if (std::string link = SymbolicLinkRefusal(folder); !link.empty()) return link;
    for (const std::string& name : Names(folder))
      if (std::string link = SymbolicLinkRefusal(folder + "/" + name); !link.empty()) return link;
  }
  return {};
}

void RequireNoLinkedDatabaseFiles(const TDatabase& db) {
  const std::string link = FirstLinkedDatabaseFile(db);
  if (!link.empty()) throw ZorError(link);
}

}  // namespace zor
