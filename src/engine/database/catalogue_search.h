#pragma once
#include <cstdint>
#include <string>

namespace zor {

class TDatabase;
class TextTable;

// Text search over the sorted catalogue FONTLIST.ALL as the database window
// lists it. `position` is the row of the last match (-1 to search from the
// top); rows position + 1 .. FontCount() - 1 are tried in order, and a row
// matches when its display text (name, style mark and foundry name), in
// capitals (ASCII letters), contains the target in capitals. Returns the
// matched row, or -1 when none matched (the search then starts over).
// The file is opened once per call. A missing file or record reads as the
// empty entry; a damaged record throws ZorError. `examined`, when given,
// follows the row being tried, so after an error it names that row.
std::int32_t SearchCatalogue(const TDatabase& db, const std::string& target,
                             std::int32_t position, const TextTable& texts,
                             std::int32_t* examined = nullptr);
std::int32_t SearchCatalogue(const TDatabase& db, const std::string& target,
                             std::int32_t position);  // built-in texts

// ASCII letters in capitals, other bytes as they are.
std::string UpperAsciiText(std::string text);

}  // namespace zor
