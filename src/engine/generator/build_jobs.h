#pragma once
#include <vector>

#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/database/font_sources.h"
#include "engine/database/foundry_registry.h"
#include "engine/generator/build_database.h"

namespace zor {

// The fonts a build is to render, in the jobs' order: names as records store
// them (trailing blanks off, cut to 49 bytes). Jobs repeating an earlier
// job's identity are counted in result and left out, and so are fonts the
// catalogue holds (their origin goes to recordOnly when SOURCES.TXT records
// none for them: they were built before the sources were kept). With
// mergeDesigns, a job repeating an identity with another origin is kept, to
// be merged into the font of that identity, and any job whose origin
// SOURCES.TXT records for a catalogued font of its name (ASCII case aside)
// and style counts as catalogued. A name or code that cannot be stored is
// rejected (in result and through progress). A job's maker gets its code
// from foundries (a new one when met for the first time), in job order.
std::vector<FontJob> PrepareBuildJobs(const TDatabase& db, std::vector<FontJob> jobs, BuildResult& result,
                                      IBuildProgress* progress, TFoundryRegistry& foundries,
                                      std::vector<TFontSource>& recordOnly, bool mergeDesigns = false);

}  // namespace zor
