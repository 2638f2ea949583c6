/*
 * Turns a recognition's scores and conclusion into the plain lines of a report. ReportConclusionOf
 * copies the entries in use into the report's own structure; BuildReportText lists the hits per
 * character and then the conclusion, ReportNoteLines supplies the twin and source notes that
 * follow, and JoinReportLines makes one string of such lines. Both builders clamp the limits
 * themselves, so a caller may pass raw settings.
 */
#include "engine/results/report_text.h"

#include <algorithm>
#include <cstdio>

#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "engine/core/errors.h"
#include "engine/core/text_encoding.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/database/foundries.h"
#include "engine/core/char_index.h"
#include "engine/recognition/thresholds.h"
#include "engine/results/source_text.h"

namespace zor {
namespace {

// Similarity, the percent sign, the title and the foundry of one font.
std::string FontLine(const TDatabase& db, const TextTable& texts, std::int32_t font,
                     double distance) {
  TFontEntry entry = EmptyFontEntry();
  // A record that cannot be read costs the line its name, not its similarity, and the rest of the
  // report is still built.
  try {
    entry = db.ReadFontEntry(font);
  } catch (const ZorError&) {
    entry = EmptyFontEntry();
  }
  // The catalogue's 8-bit names as UTF-8, a terminal escape in one harmless.
  return FormatSimilarity(distance) + " %  " + DisplayText(EntryTitle(entry)) +
         FoundrySuffix(entry.Code, texts);
}

}  // namespace

TReportLimits ClampReportLimits(TReportLimits limits) {
  limits.NumHitsPerChar = std::clamp(limits.NumHitsPerChar, 1, kMaxReportHits);
  limits.NumConclusion = std::clamp(limits.NumConclusion, 1, kMaxReportConclusion);
  return limits;
}

std::vector<std::string> BuildReportText(const std::optional<std::string>& header,
                                         const TScoreTable& scores,
                                         const TReportConclusion& conclusion,
                                         TReportLimits limits, const TDatabase& db,
                                         const TextTable& texts) {
  limits = ClampReportLimits(limits);
  const std::string all = texts.Text(text::kAllCharacters).substr(0, 20);
  std::vector<std::string> lines;
  if (header) {
    lines.push_back(DisplayText(*header));
    lines.emplace_back();
  }
  for (int ch = 0; ch < kCharCount; ++ch) {
    const TScoreList& list = scores[ch];
    // An empty position 1 stands for an empty list, so the character gets no heading either.
    if (ScorePosition(list, 1).Font == kNoFont) continue;
    lines.emplace_back();
    lines.push_back(texts.Text(text::kCompareWithCharacter) + IndexChar(ch));
    for (int p = 1; p <= limits.NumHitsPerChar; ++p) {
      const TScoreEntry& hit = ScorePosition(list, p);
      // Unused positions are passed over instead of ending the loop, so a used one behind a gap
      // would still be listed.
      if (hit.Font == kNoFont) continue;
      lines.push_back(FontLine(db, texts, hit.Font, hit.Distance));
    }
  }
  lines.emplace_back();
  lines.push_back(texts.Text(text::kConclusion));
  const std::size_t shown =
      std::min(conclusion.Entries.size(), static_cast<std::size_t>(limits.NumConclusion));
  for (std::size_t k = 0; k < shown; ++k) {
    const TReportEntry& e = conclusion.Entries[k];
    std::string count;
    // With CharsWithHits at 12, an entry with CharCount 12 shows the text for all characters, cut
    // to 20 bytes, while one with 7 shows the number right-aligned in five places and a blank
    // after it.
    if (e.CharCount == conclusion.CharsWithHits) {
      count = all;
    } else {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%5d ", e.CharCount);
      count = buf;
    }
    lines.push_back(count + "  " + FontLine(db, texts, e.Font, e.Distance));
  }
  return lines;
}

std::vector<std::string> ReportNoteLines(const TReportConclusion& conclusion, TReportLimits limits,
                                         const TDatabase& db, const TTwinGroups& twins,
                                         const TFontSources& sources, const TextTable& texts) {
  limits = ClampReportLimits(limits);
  std::vector<std::int32_t> shown;
  for (const TReportEntry& e : conclusion.Entries) {
    // The limit counts the fonts collected so far, so an entry with a negative Font takes up no
    // place.
    if (static_cast<int>(shown.size()) >= limits.NumConclusion) break;
    if (e.Font >= 0) shown.push_back(e.Font);
  }
  std::vector<std::string> lines = FontNoteLines(db, twins, sources, shown, texts);
  if (!lines.empty()) lines.insert(lines.begin(), std::string());
  return lines;
}

std::string JoinReportLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) {
    out += l;
    out += '\n';
  }
  return out;
}

TReportConclusion ReportConclusionOf(const TConclusion& conclusion) {
  TReportConclusion out;
  out.CharsWithHits = conclusion.CharsWithHits;
  // Count is capped before it is used to index Entries; a zero or negative Count leaves the list
  // empty.
  const int count = std::min<int>(conclusion.Count, kMaxConclusion);
  for (int k = 0; k < count; ++k) {
    const TConclusionEntry& e = conclusion.Entries[static_cast<std::size_t>(k)];
    out.Entries.push_back({e.Font, e.Distance, e.CharCount});
  }
  return out;
}

}  // namespace zor
