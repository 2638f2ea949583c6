/*
 * Words where a font can be had and under which licence, and gathers the notes shown below a
 * result. SourceText describes one source, SourceLines applies it to the sources of each font
 * shown, and FontNoteLines puts the twin lines in front of these. InstallCommand gives the bare
 * command.
 */
#include "engine/results/source_text.h"

#include "engine/app/text_numbers.h"
#include "engine/core/text_encoding.h"
#include "engine/database/font_entry.h"
#include "engine/results/result_view.h"
#include "engine/results/twin_text.h"

namespace zor {

std::string NpmPackageName(const std::string& packageAtVersion) {
  // A scoped name starts with "@": the version's "@" is a later one.
  const std::size_t at = packageAtVersion.rfind('@');
  return at == std::string::npos || at == 0 ? packageAtVersion : packageAtVersion.substr(0, at);
}

std::string InstallCommand(const TFontSource& source) {
  if (source.package.empty()) return {};
  switch (source.kind) {
    case FontSourceKind::Debian: return "apt install " + source.package;
    case FontSourceKind::Fontsource: return "npm install " + source.package;
    // Leaves the switch for the shared empty return, which also covers a kind outside the
    // enumeration.
    case FontSourceKind::File: break;
  }
  return {};
}

std::string SourceText(const TFontSource& source, const TextTable& texts) {
  std::string where;
  // A Debian source without a package has no command to show and is described as a font file by
  // the last branch.
  if (source.kind == FontSourceKind::Debian && !source.package.empty()) {
    where = texts.Text(text::kInstallCommand) + source.package;
  } else if (source.kind == FontSourceKind::Fontsource) {
    where = texts.Text(text::kGoogleFonts) + (source.family.empty() ? source.name : source.family);
    if (!source.package.empty()) where += " (npm " + NpmPackageName(source.package) + ")";
  } else {
    where = texts.Text(text::kFontFile);
  }
  return where + "; " + texts.Text(text::kLicence) + source.licence;
}

std::vector<std::string> SourceLines(const TDatabase& db, const TFontSources& sources,
                                     const std::vector<std::int32_t>& shown, const TextTable& texts) {
  std::vector<std::string> lines;
  if (sources.Empty()) return lines;
  for (const std::int32_t font : shown) {
    // Sources are looked up by name, code and style, not by font number, so the record has to be
    // read first; for an unreadable one the empty entry's fields are used.
    const TFontEntry e = ReadFontEntryOrEmpty(db, font);
    for (const TFontSource& s : sources.Of(e.Name, e.Code, e.Style))
      lines.push_back(DisplayText(EntryTitle(e) + ": " + SourceText(s, texts)));
  }
  return lines;
}

std::vector<std::string> FontNoteLines(const TDatabase& db, const TTwinGroups& twins, const TFontSources& sources,
                                       const std::vector<std::int32_t>& shown, const TextTable& texts) {
  std::vector<std::string> lines = TwinLines(db, twins, shown, texts);
  // The strings may be moved because the returned vector is a temporary that lives until the loop
  // ends.
  for (std::string& l : SourceLines(db, sources, shown, texts)) lines.push_back(std::move(l));
  return lines;
}

}  // namespace zor
