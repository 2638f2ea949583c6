#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/char_index.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/database/pattern_record.h"
#include "engine/generator/build_database.h"

namespace zor {

// Keeps one catalogue entry per design while a build adds fonts: a font of
// the same name (without regard to ASCII case) and style as a font
// catalogued before or earlier in the build, whose 62 patterns are within
// the twin threshold of it, is that font again from another source.
// Only names that occur more than once among the catalogue and the jobs are
// watched, so a build of distinct names compares nothing.
class TDesignMerger {
 public:
  // Disabled, it finds nothing and keeps nothing.
  TDesignMerger(const TDatabase& db, const std::vector<FontJob>& jobs, bool enabled = true);

  struct Match {
    std::int32_t font = -1;  // the font of the same design, or -1
    std::int32_t nearest = -1;  // else the nearest font of the same name and style, or -1
    double distance = 0;        // to font, else to nearest
  };
  // The font a rendered font is the same design as.
  Match Find(const TFontEntry& entry, const std::array<PatternRecord, kCharCount>& records);
  // Whether a font of exactly this identity (name, code, style) is catalogued.
  bool Catalogued(const TFontEntry& entry) const;
  // A font the build catalogued as number.
  void Added(const TFontEntry& entry, std::int32_t number, const std::array<PatternRecord, kCharCount>& records);
  // The entry of a font catalogued before or by the build.
  const TFontEntry& Entry(std::int32_t font) const { return entries_.at(font); }

 private:
  using NameKey = std::pair<std::string, char>;  // lower-case name, style
  using Identity = std::tuple<std::string, std::string, char>;
  static NameKey KeyOf(const TFontEntry& e);
  static Identity IdentityOf(const TFontEntry& e);
  const std::vector<std::uint8_t>& cellsOf(std::int32_t font);

  const TDatabase& db_;
  std::set<NameKey> watched_;
  std::map<NameKey, std::vector<std::int32_t>> fonts_;  // watched names' fonts
  std::map<std::int32_t, TFontEntry> entries_;           // of those fonts
  std::map<std::int32_t, std::vector<std::uint8_t>> cells_;
  std::set<Identity> catalogued_;
};

}  // namespace zor
