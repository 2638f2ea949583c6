#pragma once
#include <vector>

#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/database/foundry_registry.h"
#include "engine/generator/build_database.h"

namespace zor {

// The fonts a build is to render, in the jobs' order: names as records store
// them (trailing blanks off, cut to 49 bytes). Jobs repeating an earlier
// job's identity and fonts the catalogue holds are counted in result and
// left out; a name or code that cannot be stored is rejected (in result and
// through progress). A job's maker gets its code from foundries (a new one
// when met for the first time), in job order.
std::vector<TFontEntry> PrepareBuildJobs(const TDatabase& db, std::vector<FontJob> jobs, BuildResult& result,
                                         IBuildProgress* progress, TFoundryRegistry& foundries);

}  // namespace zor
