#include "engine/generator/build_jobs.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "engine/core/ascii.h"
#include "engine/database/font_entry.h"

namespace zor {

namespace {

// A source recorded for a font of some name and style, whatever its code:
// a job from it was merged into (or catalogued as) that font before.
using RecordedKey = std::tuple<std::string, char, FontSourceKind, std::string>;

}  // namespace

std::vector<FontJob> PrepareBuildJobs(const TDatabase& db, std::vector<FontJob> jobs, BuildResult& result,
                                      IBuildProgress* progress, TFoundryRegistry& foundries,
                                      std::vector<TFontSource>& recordOnly, bool mergeDesigns) {
  std::vector<FontJob> todo;
  // The origins of each identity among the jobs so far.
  std::map<std::tuple<std::string, std::string, char>, std::set<std::pair<FontSourceKind, std::string>>> seen;
  // The identities already catalogued, as records store them; a font moved
  // to an overflow code of its foundry counts under the foundry's own code.
  const auto stored = [&](const std::string& given) {
    return FixedWidthField(foundries.OwnCode(given.substr(0, std::min(given.size(), kFontCodeSize))), kFontCodeSize);
  };
  std::set<std::tuple<std::string, std::string, char>> catalogued;
  // The same as stored, without trailing blanks: lines of SOURCES.TXT for
  // fonts no longer catalogued (a catalogue cut short) count for nothing.
  std::set<std::tuple<std::string, std::string, char>> cataloguedTrimmed;
  for (const TFontEntry& e : db.ReadFontEntries()) {
    catalogued.insert({e.Name, stored(e.Code), e.Style});
    cataloguedTrimmed.insert({WithoutTrailingBlanks(e.Name), WithoutTrailingBlanks(e.Code), e.Style});
  }
  const TFontSources sources = TFontSources::Load(db);
  std::set<RecordedKey> recordedByName;
  for (const TFontSource& s : sources.All())
    if (cataloguedTrimmed.count({WithoutTrailingBlanks(s.name), WithoutTrailingBlanks(s.code), s.style}))
      recordedByName.insert({AsciiLower(s.name), s.style, s.kind, s.package});
  for (FontJob& job : jobs) {
    TFontEntry& e = job.entry;
    // Cut first, then trimmed, as the record keeps it: a cut may end at a blank.
    e.Name = WithoutTrailingBlanks(FixedWidthField(e.Name, kFontNameSize));
    // Codes are given in job order, so the same jobs give the same codes.
    // A font catalogued as private before its maker had a code stays so.
    if (!job.maker.empty() && !catalogued.count({e.Name, stored("PRI"), e.Style}))
      if (const std::string code = foundries.CodeFor(job.maker); !code.empty()) e.Code = code;
    auto& origins = seen[{e.Name, WithoutTrailingBlanks(e.Code), e.Style}];
    // Without merging, another origin of an identity is a duplicate as well.
    const bool first = origins.empty();
    if (!origins.insert({job.origin.kind, job.origin.package}).second || (!first && !mergeDesigns)) {
      ++result.duplicates;
      continue;
    }
    if (mergeDesigns && recordedByName.count({AsciiLower(e.Name), e.Style, job.origin.kind, job.origin.package})) {
      ++result.alreadyCatalogued;
      continue;
    }
    if (catalogued.count({WithoutTrailingBlanks(e.Name), stored(e.Code), e.Style})) {
      const std::string code = stored(e.Code);
      const std::vector<TFontSource> known = sources.Of(e.Name, code, e.Style);
      const bool recorded = std::any_of(known.begin(), known.end(), [&](const TFontSource& s) {
        return s.kind == job.origin.kind && s.package == job.origin.package;
      });
      if (recorded || !mergeDesigns || (known.empty() && origins.size() == 1)) {
        // An old catalogue's font was built from the first origin given for it.
        if (!recorded && known.empty() && origins.size() == 1) {
          TFontEntry kept = e;
          kept.Code = code;
          recordOnly.push_back(MakeFontSource(kept, job.origin));
        }
        ++result.alreadyCatalogued;
        continue;
      }
    }
    TFontEntry probe = e;
    probe.PictureNumber = 1;
    if (e.Name.empty() || !PicturePlaceOf(probe)) {
      result.rejected.push_back({e, "the name or foundry code cannot be stored"});
      if (progress) progress->Rejected(e, result.rejected.back().reason);
      continue;
    }
    todo.push_back(std::move(job));
  }
  return todo;
}

}  // namespace zor
