#include "engine/app/text_table.h"

#include <charconv>

namespace zor {

TextTable TextTable::Parse(std::string_view source) {
  TextTable table;
  std::size_t pos = 0;
  while (pos <= source.size()) {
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
    const std::size_t first = line.find('"', static_cast<std::size_t>(p - line.data()));
    const std::size_t last = line.rfind('"');
    if (first == std::string_view::npos || last == first) continue;
    std::string text(line.substr(first + 1, last - first - 1));
    if (text.size() > 255) text.resize(255);
    table.texts_[number] = std::move(text);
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
