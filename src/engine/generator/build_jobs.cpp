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
                                         IBuildProgress* progress, TFoundryRegistry& foundries) {
  std::vector<TFontEntry> todo;
  std::set<std::tuple<std::string, std::string, char>> seen;
  // The identities already catalogued, as records store them; a font moved
  // to an overflow code of its foundry counts under the foundry's own code.
  const auto stored = [&](const std::string& given) {
    std::string code = foundries.OwnCode(given.substr(0, std::min<std::size_t>(given.size(), 3)));
    code.resize(3, ' ');
    return code;
  };
  std::set<std::tuple<std::string, std::string, char>> catalogued;
  for (const TFontEntry& e : db.ReadFontEntries()) catalogued.insert({e.Name, stored(e.Code), e.Style});
  for (FontJob& job : jobs) {
    TFontEntry& e = job.entry;
    e.Name = TrimRight(e.Name);
    if (e.Name.size() > 49) e.Name.resize(49);
    // Codes are given in job order, so the same jobs give the same codes.
    // A font catalogued as private before its maker had a code stays so.
    if (!job.maker.empty() && !catalogued.count({e.Name, stored("PRI"), e.Style}))
      if (const std::string code = foundries.CodeFor(job.maker); !code.empty()) e.Code = code;
    if (!seen.insert({e.Name, TrimRight(e.Code), e.Style}).second) {
      ++result.duplicates;
      continue;
    }
    if (catalogued.count({TrimRight(e.Name), stored(e.Code), e.Style})) {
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
