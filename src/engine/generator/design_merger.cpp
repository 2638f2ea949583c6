/*
 * Recognises a rendered font as one already held by comparing its pattern cells with those of
 * fonts of the same name and style. The constructor picks the names worth watching, Find measures
 * distances within such a name, and Added enters each new font so that later ones are compared
 * with it too.
 */
#include "engine/generator/design_merger.h"

#include "engine/core/ascii.h"
#include "engine/database/font_entry.h"
#include "engine/generator/twin_finder.h"

namespace zor {

TDesignMerger::NameKey TDesignMerger::KeyOf(const TFontEntry& e) {
  return {AsciiLower(WithoutTrailingBlanks(e.Name)), e.Style};
}

TDesignMerger::Identity TDesignMerger::IdentityOf(const TFontEntry& e) {
  return {WithoutTrailingBlanks(e.Name), WithoutTrailingBlanks(e.Code), e.Style};
}

TDesignMerger::TDesignMerger(const TDatabase& db, const std::vector<FontJob>& jobs, bool enabled) : db_(db) {
  if (!enabled) return;
  const std::vector<TFontEntry> entries = db.ReadFontEntries();
  std::map<NameKey, int> count;
  for (const TFontEntry& e : entries) ++count[KeyOf(e)];
  for (const FontJob& j : jobs) ++count[KeyOf(j.entry)];
  // One catalogued font and one job of the same key give 2, so the key is watched; a key counted
  // once has nothing to be compared with.
  for (const auto& [key, n] : count)
    if (n > 1) watched_.insert(key);
  for (std::size_t f = 0; f < entries.size(); ++f) {
    catalogued_.insert(IdentityOf(entries[f]));
    const NameKey key = KeyOf(entries[f]);
    if (!watched_.count(key)) continue;
    fonts_[key].push_back(std::int32_t(f));
    entries_[std::int32_t(f)] = entries[f];
  }
}

const std::vector<std::uint8_t>& TDesignMerger::cellsOf(std::int32_t font) {
  auto it = cells_.find(font);
  // Cells are read from the database at the first comparison and kept for the next ones.
  if (it == cells_.end()) it = cells_.emplace(font, ReadTwinCells(db_, font)).first;
  return it->second;
}

TDesignMerger::Match TDesignMerger::Find(const TFontEntry& entry,
                                         const std::array<PatternRecord, kCharCount>& records) {
  Match m;
  const auto it = fonts_.find(KeyOf(entry));
  if (it == fonts_.end()) return m;
  const std::vector<std::uint8_t> cells = TwinCells(records);
  if (cells.empty()) return m;
  for (const std::int32_t f : it->second) {
    const std::vector<std::uint8_t>& other = cellsOf(f);
    if (other.empty()) continue;
    const double d = TwinCellsDistance(cells, other);
    // The strict comparison keeps the earlier font on a tie; a negative nearest marks that none
    // was measured yet.
    if (m.nearest < 0 || d < m.distance) m.nearest = f, m.distance = d;
  }
  // With font 7 nearest and within the threshold, the swap gives font 7 and nearest -1; beyond it,
  // font stays -1.
  if (m.nearest >= 0 && m.distance <= kTwinThreshold) std::swap(m.font, m.nearest);
  return m;
}

bool TDesignMerger::Catalogued(const TFontEntry& entry) const { return catalogued_.count(IdentityOf(entry)) > 0; }

void TDesignMerger::Added(const TFontEntry& entry, std::int32_t number,
                          const std::array<PatternRecord, kCharCount>& records) {
  catalogued_.insert(IdentityOf(entry));
  const NameKey key = KeyOf(entry);
  if (!watched_.count(key)) return;
  fonts_[key].push_back(number);
  entries_[number] = entry;
  // The records are at hand here, so cellsOf need not read this font back.
  cells_[number] = TwinCells(records);
}

}  // namespace zor
