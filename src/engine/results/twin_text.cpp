/*
 * Builds the lines that name the twins and the other optical sizes of the fonts shown. For each
 * font the loop sets the owner prefix and then calls the shared lambda once per kind of group,
 * which reads that prefix by reference.
 */
#include "engine/results/twin_text.h"

#include <algorithm>

#include "engine/app/text_numbers.h"
#include "engine/database/font_entry.h"
#include "engine/results/result_view.h"

namespace zor {

std::vector<std::string> TwinLines(const TDatabase& db, const TTwinGroups& twins,
                                   const std::vector<std::int32_t>& shown, const TextTable& texts) {
  std::vector<std::string> lines;
  // Beside several fonts a line says whose group it names.
  std::string owner;
  const auto line = [&](int text, const std::vector<std::int32_t>& fonts) {
    std::string names;
    for (const std::int32_t f : fonts) {
      // Fonts already shown are left out; when this removes the whole group, names stays empty and
      // no line is written.
      if (std::find(shown.begin(), shown.end(), f) != shown.end()) continue;
      names += (names.empty() ? "" : ", ") + EntryTitle(ReadFontEntryOrEmpty(db, f));
    }
    if (!names.empty()) lines.push_back(owner + texts.Text(text) + names);
  };
  for (const std::int32_t font : shown) {
    if (shown.size() > 1) owner = EntryTitle(ReadFontEntryOrEmpty(db, font)) + ": ";
    line(text::kSameDesignAs, twins.Twins(font));
    line(text::kOpticalSizes, twins.OpticalSizes(font));
  }
  return lines;
}

}  // namespace zor
