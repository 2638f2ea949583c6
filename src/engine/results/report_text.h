#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/database/font_sources.h"
#include "engine/database/twin_groups.h"
#include "engine/recognition/conclusion.h"
#include "engine/recognition/score_table.h"

namespace zor {

class TDatabase;
class TextTable;

// What the report needs of a conclusion: the entries in use, best first.
struct TReportEntry {
  std::int32_t Font = -1;
  double Distance = 0.0;
  int CharCount = 0;
};
struct TReportConclusion {
  int CharsWithHits = 0;
  std::vector<TReportEntry> Entries;  // entries 0 .. Count - 1
};

// The settings that limit what is listed (never what is searched). Values
// outside 1..40 and 1..61 are brought to the nearest end of the range: the
// score lists have 40 positions and the conclusion at most 61 entries.
struct TReportLimits {
  int NumHitsPerChar = 10;
  int NumConclusion = 6;
};
inline constexpr int kMaxReportHits = 40;
inline constexpr int kMaxReportConclusion = 61;
TReportLimits ClampReportLimits(TReportLimits limits);

// The lines of the report: the header (the scan window's caption and an
// empty line) when given; for every character with a font at position 1, in
// index order, an empty line, "Compare with character: " and the character,
// and one line per used position 1 .. NumHitsPerChar; then an empty line,
// "Conclusion", and the first NumConclusion conclusion entries. Font names
// come from the catalogue of db, as DisplayText shows them (UTF-8, control
// characters escaped), and so does the header; a record that cannot be read
// shows as the empty entry. All words come from texts.
std::vector<std::string> BuildReportText(const std::optional<std::string>& header,
                                         const TScoreTable& scores,
                                         const TReportConclusion& conclusion,
                                         TReportLimits limits, const TDatabase& db,
                                         const TextTable& texts);

// What the database keeps beside the catalogue about the report's
// conclusion entries (the first NumConclusion): an empty line, then the
// twin and source lines of FontNoteLines. Nothing when there are none, so a
// database without TWINS.TXT and SOURCES.TXT reports as it always has. The
// block goes after BuildReportText's lines.
std::vector<std::string> ReportNoteLines(const TReportConclusion& conclusion, TReportLimits limits,
                                         const TDatabase& db, const TTwinGroups& twins,
                                         const TFontSources& sources, const TextTable& texts);

// A recognition's conclusion in the report's terms, for every front end.
TReportConclusion ReportConclusionOf(const TConclusion& conclusion);

// The lines joined with "\n", each line ended by it.
std::string JoinReportLines(const std::vector<std::string>& lines);

}  // namespace zor
