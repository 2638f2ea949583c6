#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/database/font_entry.h"

namespace zor {

class TDatabase;

// FONTLIST.ALL is a copy of FONTLIST.IDX in SortKey order, written after
// the catalogue; a stopped write, another tool or damage can leave it out of
// step. Such a copy is never trusted over the catalogue it copies.

enum class SortedCatalogueState {
  InStep,       // as many whole records as the catalogue, in order, the same records
  Missing,      // no file of the name FONTLIST.ALL
  Stale,        // present, but not a sorted copy of the catalogue (or no
                // regular file, or unreadable)
  NoCatalogue,  // no FONTLIST.IDX to compare with
};

struct SortedCatalogueCheck {
  SortedCatalogueState state = SortedCatalogueState::InStep;
  std::string why;  // for Missing and Stale, a sentence naming the file
};

// Compares FONTLIST.ALL with FONTLIST.IDX: the number of whole records, no
// partial record at the end, ascending SortKey order, and the same 60-byte
// records (records of equal keys in any order). Reads both files whole.
SortedCatalogueCheck CheckSortedCatalogue(const TDatabase& db);
// Rewrites FONTLIST.ALL when it is missing or stale; true when it did.
// Throws ZorError with the cause when the rewrite fails.
bool RepairSortedCatalogue(TDatabase& db);

// The rows of the sorted catalogue as the database window and the
// catalogue command list them, FontCount() rows in all: FONTLIST.ALL's
// records when it is in step with FONTLIST.IDX; the catalogue's own records
// sorted (stably) when the copy is stale; and, as when there is no sorted
// catalogue at all, empty entries when FONTLIST.ALL is missing.
class TSortedCatalogue {
 public:
  enum class Source { SortedFile, Catalogue, None };

  TSortedCatalogue() = default;
  static TSortedCatalogue Load(const TDatabase& db);

  std::int32_t count() const { return count_; }
  Source source() const { return source_; }
  // Why the copy was not used (Catalogue and None), else empty.
  const std::string& why() const { return why_; }
  // Row `row`; EmptyFontEntry outside 0 .. count() - 1 and for source None.
  // Throws ZorError naming the file and record it came from when that
  // record is damaged.
  TFontEntry entry(std::int32_t row) const;

 private:
  std::int32_t count_ = 0;
  Source source_ = Source::None;
  std::string why_;
  std::string path_;                  // the file the rows come from
  std::string records_;               // count_ records of 60 bytes, in row order
  std::vector<std::int32_t> number_;  // the record number in path_ of each row
};

}  // namespace zor
