#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/database/font_entry.h"
#include "engine/database/foundry_registry.h"

namespace zor {

// The highest picture number a catalogue record and a picture name hold: a
// picture is <CODE><5 digits>.BMP with the style in the first (hex) digit,
// so one foundry code numbers 32767 fonts (from 1).
inline constexpr std::int32_t kMaxPictureNumber = 32767;

// Picture numbers of a build's new fonts, per foundry code after the
// highest the catalogue holds. When a code's numbers are used up, its fonts
// go on under an overflow code: a further code of the same foundry name in
// FOUNDRIES.TXT (AB2, AB3, ... after ABC, see TFoundryRegistry), registered
// when first needed and written (through save) before any font names it.
// So no font is lost for want of a number, every one keeps its own picture
// file, and all show the one foundry name. The foundry's codes are filled
// in turn: its own first, then its overflow codes in the file's order.
class TPictureNumbering {
 public:
  // limit is the highest number given (kMaxPictureNumber but in tests).
  TPictureNumbering(const std::vector<TFontEntry>& catalogue, TFoundryRegistry& foundries,
                    std::function<void()> save, std::int32_t limit = kMaxPictureNumber);

  // Gives entry the next picture number of its foundry, changing its code
  // to an overflow code where its own is full. False (entry unchanged) when
  // the code has no foundry name to go on under, or no code is left.
  bool Number(TFontEntry& entry);

 private:
  TFoundryRegistry& foundries_;
  std::function<void()> save_;
  std::int32_t limit_;
  std::map<std::string, std::int32_t> highest_;  // by code, trailing blanks off
};

}  // namespace zor
