#include "engine/database/catalogue_search.h"

#include "engine/app/text_table.h"
#include "engine/core/ascii.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/database/sorted_catalogue.h"

namespace zor {

std::string UpperAsciiText(std::string text) { return AsciiUpper(std::move(text)); }

std::int32_t SearchCatalogue(const TSortedCatalogue& rows, const std::string& target, std::int32_t position,
                             const TextTable& texts, std::int32_t* examined) {
  const std::string wanted = AsciiUpper(target);
  const std::int32_t lastRow = rows.count() - 1;
  if (position < -1) position = -1;
  while (position < lastRow) {
    ++position;
    if (examined) *examined = position;
    if (AsciiUpper(EntryDisplayText(rows.entry(position), texts)).find(wanted) != std::string::npos)
      return position;
  }
  return -1;
}

std::int32_t SearchCatalogue(const TDatabase& db, const std::string& target, std::int32_t position,
                             const TextTable& texts, std::int32_t* examined) {
  return SearchCatalogue(TSortedCatalogue::Load(db), target, position, texts, examined);
}

std::int32_t SearchCatalogue(const TDatabase& db, const std::string& target,
                             std::int32_t position) {
  return SearchCatalogue(db, target, position, TextTable::Builtin());
}

}  // namespace zor
