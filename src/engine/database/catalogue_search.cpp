#include "engine/database/catalogue_search.h"

#include <fstream>

#include "engine/app/text_table.h"
#include "engine/core/ascii.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"

namespace zor {

std::string UpperAsciiText(std::string text) { return AsciiUpper(std::move(text)); }

std::int32_t SearchCatalogue(const TDatabase& db, const std::string& target,
                             std::int32_t position, const TextTable& texts, std::int32_t* examined) {
  const std::string path = db.SortedCatalogueFileName();
  std::ifstream file(path, std::ios::binary);  // one open for the whole search
  const std::string wanted = UpperAsciiText(target);
  const std::int32_t lastRow = db.FontCount() - 1;
  if (position < -1) position = -1;
  while (position < lastRow) {
    ++position;
    if (examined) *examined = position;
    TFontEntry entry = EmptyFontEntry();
    FontRecord record{};
    if (file.is_open()) {
      file.clear();
      file.seekg(static_cast<std::streamoff>(position) * kFontRecordSize);
      if (file.read(reinterpret_cast<char*>(record.data()), kFontRecordSize))
        entry = DecodeFontRecord(record.data(), path + " record " + std::to_string(position));
    }
    if (UpperAsciiText(EntryDisplayText(entry, texts)).find(wanted) != std::string::npos)
      return position;
  }
  return -1;
}

std::int32_t SearchCatalogue(const TDatabase& db, const std::string& target,
                             std::int32_t position) {
  return SearchCatalogue(db, target, position, TextTable::Builtin());
}

}  // namespace zor
