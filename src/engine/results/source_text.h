#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/text_table.h"
#include "engine/database/database.h"
#include "engine/database/font_sources.h"
#include "engine/database/twin_groups.h"

namespace zor {

// The command that installs a font from a source: "apt install
// fonts-ebgaramond", "npm install @fontsource/eb-garamond@5.0.8"; empty for
// a file of unknown origin.
std::string InstallCommand(const TFontSource& source);

// The npm package without its version: "@fontsource/eb-garamond".
std::string NpmPackageName(const std::string& packageAtVersion);

// Where to get one font from a source and under which licence, for people:
// "Install: apt install fonts-ebgaramond; Licence: OFL-1.1", "Google Fonts:
// EB Garamond (npm @fontsource/eb-garamond); Licence: OFL-1.1".
std::string SourceText(const TFontSource& source, const TextTable& texts);

// For fonts shown as a result, in their order: a line "<title>: " and the
// source text per source of each font; nothing for fonts without sources.
std::vector<std::string> SourceLines(const TDatabase& db, const TFontSources& sources,
                                     const std::vector<std::int32_t>& shown, const TextTable& texts);

// The notes below a result: the twin lines (TwinLines) and the source lines
// of the fonts shown; empty when the database keeps neither.
std::vector<std::string> FontNoteLines(const TDatabase& db, const TTwinGroups& twins, const TFontSources& sources,
                                       const std::vector<std::int32_t>& shown, const TextTable& texts);

}  // namespace zor
