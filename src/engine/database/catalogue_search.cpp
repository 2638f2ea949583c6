#include "engine/database/catalogue_search.h"

#include <map>

#include "engine/app/text_table.h"
#include "engine/core/ascii.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/database/sorted_catalogue.h"

namespace zor {

namespace {

// A row's display text in capitals, the part after the title (the foundry's
// name, looked up in the text table) taken once per foundry code: a large
// catalogue has many rows to a code, and the lookup scans the code table.
class UpperDisplayTexts {
 public:
  explicit UpperDisplayTexts(const TextTable& texts) : texts_(texts) {}
  std::string operator()(const TFontEntry& entry) {
    auto it = tails_.find(entry.Code);
    if (it == tails_.end()) {
      // The display text of a nameless regular entry is all tail.
      TFontEntry nameless;
      nameless.Name.clear();
      nameless.Code = entry.Code;
      it = tails_.emplace(entry.Code, AsciiUpper(EntryDisplayText(nameless, texts_))).first;
    }
    return AsciiUpper(EntryTitle(entry)) + it->second;
  }

 private:
  const TextTable& texts_;
  std::map<std::string, std::string> tails_;
};

}  // namespace

std::int32_t SearchCatalogue(const TSortedCatalogue& rows, const std::string& target, std::int32_t position,
                             const TextTable& texts, std::int32_t* examined) {
  const std::string wanted = AsciiUpper(target);
  UpperDisplayTexts display(texts);
  const std::int32_t lastRow = rows.count() - 1;
  if (position < -1) position = -1;
  while (position < lastRow) {
    ++position;
    if (examined) *examined = position;
    if (display(rows.entry(position)).find(wanted) != std::string::npos)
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
