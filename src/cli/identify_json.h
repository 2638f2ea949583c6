#pragma once
#include <string>
#include <vector>

#include "cli/json.h"
#include "engine/database/font_sources.h"
#include "engine/database/twin_groups.h"
#include "engine/identify/identification_session.h"

namespace zor::cli {

// The outcome of an identification as one JSON object: the picture, the
// database, every named character with its hits, the conclusion and the
// warnings.
// A font's designs that are the same (twins) and its optical sizes, from
// the database's twin groups: their group numbers (null: none) and titles.
void WriteTwins(JsonWriter& j, const TDatabase& db, const TTwinGroups& twins, std::int32_t font);

// A font's sources from SOURCES.TXT as the member "sources": an array of
// {kind, source, licence, install} (Google Fonts sources also give their
// "family"). Written only when the database keeps sources at all.
void WriteSources(JsonWriter& j, const TFontSources& sources, const TFontEntry& font);

std::string IdentifyJson(const TIdentificationSession& session, const std::string& image,
                         const std::string& dir, const std::vector<std::string>& warnings);

}  // namespace zor::cli
