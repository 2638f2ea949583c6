#include "engine/app/text_table.h"

#include <charconv>

namespace zor {

std::string_view CutText(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // When the cut falls inside a UTF-8 character, the whole character goes:
  // back over at most three continuation bytes to its lead byte. Bytes that
  // are no UTF-8 (Latin-1, say) are cut where the limit falls.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  std::size_t start = limit;
  while (start > 0 && limit - start < 3 && (byte(start) & 0xC0) == 0x80) --start;
  if (start == limit) return text.substr(0, limit);
  const unsigned char lead = byte(start);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (lead >= 0xC0 && lead < 0xF8 && start + length > limit) return text.substr(0, start);
  return text.substr(0, limit);
}

TextTable TextTable::Parse(std::string_view source) {
  TextTable table;
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  std::size_t pos = 0;
  while (pos < source.size()) {
    std::size_t end = source.find('\n', pos);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] == '#') continue;
    int number = 0;
    const auto [p, ec] = std::from_chars(line.data() + i, line.data() + line.size(), number);
    if (ec != std::errc() || number < 0 || number > 65535) continue;
    std::size_t first = static_cast<std::size_t>(p - line.data());
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
    // "12x "text"" or a number without a text is not a row.
    if (first >= line.size() || line[first] != '"') continue;
    const std::size_t last = line.rfind('"');
    if (last == first) continue;
    table.texts_[number] = std::string(CutText(line.substr(first + 1, last - first - 1)));
  }
  return table;
}

const TextTable& TextTable::Builtin() {
  static const TextTable table = Parse(BuiltinTextTableData());
  return table;
}

std::string TextTable::Text(int number) const {
  const auto it = texts_.find(number);
  return it == texts_.end() ? std::string() : it->second;
}

}  // namespace zor
