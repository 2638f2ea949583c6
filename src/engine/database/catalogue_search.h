#pragma once
#include <cstdint>
#include <string>

namespace zor {

class TDatabase;
class TextTable;
class TSortedCatalogue;

// Text search over the rows of the sorted catalogue as the database window
// and the catalogue command list them (TSortedCatalogue: FONTLIST.ALL, or
// the catalogue's own records sorted when that copy is stale). `position` is
// the row of the last match (-1 to search from the top); rows position + 1
// .. count - 1 are tried in order, and a row matches when its display text
// (name, style mark and foundry name), in capitals (ASCII letters), contains
// the target in capitals. Returns the matched row, or -1 when none matched
// (the search then starts over). A missing FONTLIST.ALL gives empty rows; a
// damaged record throws ZorError. `examined`, when given, follows the row
// being tried, so after an error it names that row.
std::int32_t SearchCatalogue(const TSortedCatalogue& rows, const std::string& target, std::int32_t position,
                             const TextTable& texts, std::int32_t* examined = nullptr);
// The same over the rows loaded now (both catalogue files read once).
std::int32_t SearchCatalogue(const TDatabase& db, const std::string& target,
                             std::int32_t position, const TextTable& texts,
                             std::int32_t* examined = nullptr);
std::int32_t SearchCatalogue(const TDatabase& db, const std::string& target,
                             std::int32_t position);  // built-in texts

}  // namespace zor
