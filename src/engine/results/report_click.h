#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/database/font_entry.h"

namespace zor {

class TDatabase;
class TextTable;

// What a click in the report text points at, kept until the double click.
// Mode 0: nothing to open; 1: a font title; 2: a foundry name.
struct TReportClick {
  int Mode = 0;
  int SelStart = 0;   // in characters from the start of the clicked line
  int SelLength = 0;
  std::string FoundryCode;  // of the line's foundry name; empty when unknown
  friend bool operator==(const TReportClick&, const TReportClick&) = default;
};

// Foundry codes kept from a clicked line at most (codes have 3).
inline constexpr std::size_t kMaxClickCodeLength = 5;

// The click rule for one report line (UTF-8) with the caret before character
// `column` (0-based, in characters). Clickable lines hold a "%" and, later, a
// "(" with text after it: the caret on the title between them selects the
// title with its style mark, on the name inside the parentheses the foundry
// name. Every clickable line remembers the foundry code of that name.
TReportClick ReportClickAt(std::string_view line, int column, const TextTable& texts);
TReportClick ReportClickAt(std::string_view line, int column);  // built-in texts

// The catalogue entry a report title names: the title (cut to 49 bytes)
// as name, the code, and the style of a mark " <bol>", " <ita>" or
// " <bol,ita>" found in the title (tested in this order, each on the whole
// title; the name is then the part before the mark).
TFontEntry ReportTitleEntry(const std::string& title, const std::string& code);

// That entry as stored in the sorted catalogue (binary search), or nothing
// when the code is empty, FONTLIST.ALL is missing or holds no such entry.
std::optional<TFontEntry> FindReportFont(const TDatabase& db, const std::string& title,
                                         const std::string& code);

}  // namespace zor
