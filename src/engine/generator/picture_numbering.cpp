/*
 * Hands out picture numbers from a table of the highest number per trimmed code, filled from the
 * catalogue and raised with each number given, so a running build needs no second look at the
 * catalogue.
 */
#include "engine/database/font_entry.h"
#include "engine/generator/picture_numbering.h"

#include <algorithm>

namespace zor {

TPictureNumbering::TPictureNumbering(const std::vector<TFontEntry>& catalogue, TFoundryRegistry& foundries,
                                     std::function<void()> save, std::int32_t limit)
    : foundries_(foundries), save_(std::move(save)), limit_(limit) {
  for (const TFontEntry& e : catalogue) {
    std::int32_t& top = highest_[WithoutTrailingBlanks(e.Code)];
    top = std::max(top, e.PictureNumber);
  }
}

bool TPictureNumbering::Number(TFontEntry& entry) {
  const std::string own = WithoutTrailingBlanks(entry.Code);
  // A code not met before enters the map at 0, so its first number is 1; with limit 32767, a code
  // at 32766 still gives one more.
  if (highest_[own] < limit_) {
    entry.PictureNumber = ++highest_[own];
    return true;
  }
  for (const std::string& code : foundries_.CodesOf(own))
    if (highest_[code] < limit_) {
      entry.Code = code;
      entry.PictureNumber = ++highest_[code];
      return true;
    }
  const std::string added = foundries_.AddOverflowCode(own);
  if (added.empty()) return false;
  if (save_) save_();
  entry.Code = added;
  entry.PictureNumber = ++highest_[added];
  return true;
}

}  // namespace zor
