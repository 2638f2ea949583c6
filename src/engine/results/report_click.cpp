/*
 * Turns a click on a report line into a selection and a foundry code, and a title plus code into
 * an entry of the sorted catalogue. The click half reckons in characters and goes back to byte
 * offsets only to cut out the foundry name. The lookup half takes plain strings, so it does not
 * depend on a click result.
 */
#include "engine/results/report_click.h"

#include <vector>

#include "engine/app/text_table.h"
#include "engine/database/database.h"
#include "engine/database/foundries.h"

namespace zor {
namespace {

// Byte offsets of the line's characters (UTF-8 lead bytes), plus its size:
// columns count characters, the text is stored as bytes.
std::vector<std::size_t> CharStarts(std::string_view line) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) starts.push_back(i);
  // This end entry makes size() - 1 the character count, 0 for an empty line.
  starts.push_back(line.size());
  return starts;
}

// 1-based character position of the first c, 0 when absent.
int FirstPosition(const std::vector<std::size_t>& starts, std::string_view line, char c) {
  const std::size_t at = line.find(c);
  if (at == std::string_view::npos) return 0;
  int k = 0;
  while (starts[static_cast<std::size_t>(k)] < at) ++k;
  return k + 1;
}

}  // namespace

TReportClick ReportClickAt(std::string_view line, int column, const TextTable& texts) {
  TReportClick click;
  const std::vector<std::size_t> starts = CharStarts(line);
  const int n = static_cast<int>(starts.size()) - 1;
  const int q = FirstPosition(starts, line, '%');
  const int p = FirstPosition(starts, line, '(');
  // Without a "(" p is 0 and this fails; passing it also keeps the indexes p and n - 1 below in
  // range, with from before to.
  if (!(n - 1 > p && p - 2 > q + 2)) return click;

  // For "96%  Arial (URW)" q = 3, p = 12, n = 16: carets 5..10 select 5 characters from 5, carets
  // 12..15 select 3 from 12. Caret 11 leaves Mode 0, yet the code is still filled in.
  if (column >= q + 2 && column <= p - 2) {
    click.Mode = 1;
    click.SelStart = q + 2;
    click.SelLength = p - 2 - (q + 2);
  } else if (column >= p && column <= n - 1) {
    click.Mode = 2;
    click.SelStart = p;
    click.SelLength = n - 1 - p;
  }
  // Characters p + 1 .. n - 1 (1-based): the name inside the parentheses.
  const std::size_t from = starts[static_cast<std::size_t>(p)];
  const std::size_t to = starts[static_cast<std::size_t>(n - 1)];
  std::string code = FoundryCode(std::string(line.substr(from, to - from)), texts);
  if (code.size() > kMaxClickCodeLength) code.resize(kMaxClickCodeLength);
  click.FoundryCode = std::move(code);
  return click;
}

TReportClick ReportClickAt(std::string_view line, int column) {
  return ReportClickAt(line, column, TextTable::Builtin());
}

TFontEntry ReportTitleEntry(const std::string& title, const std::string& code) {
  // Cut to the widths of the record's fields.
  constexpr std::size_t kMaxName = kFontNameSize;
  TFontEntry entry = EmptyFontEntry();
  entry.Name = std::string(CutText(title, kMaxName));
  entry.Code = code.substr(0, kFontCodeSize);
  struct Mark {
    const char* text;
    char style;
  };
  // No break: if several marks occur, the last one in this list sets both name and style.
  for (const Mark& m : {Mark{" <bol>", '1'}, Mark{" <ita>", '2'}, Mark{" <bol,ita>", '3'}}) {
    const std::size_t at = title.find(m.text);
    if (at == std::string::npos) continue;
    entry.Name = std::string(CutText(std::string_view(title).substr(0, at), kMaxName));
    entry.Style = m.style;
  }
  return entry;
}

std::optional<TFontEntry> FindReportFont(const TDatabase& db, const std::string& title,
                                         const std::string& code) {
  const TFontEntry key = ReportTitleEntry(title, code);
  if (code.empty() || !FileExists(db.SortedCatalogueFileName())) return std::nullopt;
  return db.FindSortedEntry(key);
}

}  // namespace zor
