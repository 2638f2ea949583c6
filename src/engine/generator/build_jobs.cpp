#include "engine/generator/build_jobs.h"

#include <algorithm>
#include <set>
#include <string>
#include <tuple>

namespace zor {

namespace {

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

std::vector<TFontEntry> PrepareBuildJobs(const TDatabase& db, std::vector<FontJob> jobs, BuildResult& result,
                                         IBuildProgress* progress) {
  std::vector<TFontEntry> todo;
  std::set<std::tuple<std::string, std::string, char>> seen;
  // The identities already catalogued, as records store them.
  std::set<std::tuple<std::string, std::string, char>> catalogued;
  for (const TFontEntry& e : db.ReadFontEntries()) catalogued.insert({e.Name, e.Code, e.Style});
  for (FontJob& job : jobs) {
    TFontEntry& e = job.entry;
    e.Name = TrimRight(e.Name);
    if (e.Name.size() > 49) e.Name.resize(49);
    if (!seen.insert({e.Name, TrimRight(e.Code), e.Style}).second) {
      ++result.duplicates;
      continue;
    }
    std::string code = e.Code.substr(0, std::min<std::size_t>(e.Code.size(), 3));
    code.resize(3, ' ');
    if (catalogued.count({TrimRight(e.Name), code, e.Style})) {
      ++result.alreadyCatalogued;
      continue;
    }
    TFontEntry probe = e;
    probe.PictureNumber = 1;
    if (e.Name.empty() || db.PictureFileName(probe).empty()) {
      result.rejected.push_back({e, "the name or foundry code cannot be stored"});
      if (progress) progress->Rejected(e, result.rejected.back().reason);
      continue;
    }
    todo.push_back(e);
  }
  return todo;
}

}  // namespace zor
