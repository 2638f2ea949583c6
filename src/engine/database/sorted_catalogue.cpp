/*
 * Checks the sorted copy of the catalogue against the catalogue itself and serves rows from
 * whichever can be used. Both files are read whole into memory, and Compare alone decides the
 * state, so checking, repairing and loading agree on it. Load keeps one block of records in row
 * order, with each row's record number in its source file, and entry decodes a row only when
 * asked.
 */
#include "engine/database/sorted_catalogue.h"

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <string_view>

#include "engine/core/errors.h"
#include "engine/database/database.h"
#include "engine/database/database_file.h"
#include "engine/database/database_layout.h"

namespace zor {

namespace {

struct WholeFile {
  bool open = false;
  bool missing = false;  // no file of the name (else error says why it is not open)
  std::string error;
  bool partial = false;  // bytes after the last whole record
  std::string records;   // the whole records
  std::int32_t count() const { return static_cast<std::int32_t>(records.size() / kFontRecordSize); }
  std::string_view record(std::int32_t n) const {
    return std::string_view(records).substr(static_cast<std::size_t>(n) * kFontRecordSize, kFontRecordSize);
  }
};

WholeFile ReadCatalogueFile(const std::string& path) {
  WholeFile f;
  const FdFile file = OpenDatabaseFileForReading(path);
  if (!file.isOpen()) {
    // ENOTDIR means a parent of the path is no directory, so the file cannot exist either. Other
    // errors, such as a refused permission, leave missing false, and Compare then calls the copy
    // stale.
    f.missing = file.errorNumber() == ENOENT || file.errorNumber() == ENOTDIR;
    f.error = file.error();
    return f;
  }
  const std::int64_t size = file.size();
  const std::int32_t count = WholeRecords(size, kFontRecordSize);
  f.records.resize(static_cast<std::size_t>(count) * kFontRecordSize);
  const std::size_t got = file.readAt(f.records.data(), f.records.size(), 0);
  // A short read keeps just the whole records that arrived. With 60-byte records, a file of 150
  // bytes leaves 120 here, and the 30 over set partial.
  f.records.resize(got / kFontRecordSize * kFontRecordSize);
  f.partial = size > static_cast<std::int64_t>(f.records.size());
  f.open = true;
  return f;
}

const std::uint8_t* Bytes(std::string_view record) { return reinterpret_cast<const std::uint8_t*>(record.data()); }

SortedCatalogueCheck Compare(const TDatabase& db, const WholeFile& idx, const WholeFile& all) {
  const std::string path = db.SortedCatalogueFileName();
  if (!idx.open) return {SortedCatalogueState::NoCatalogue, "there is no catalogue " + db.CatalogueFileName()};
  if (!all.open && all.missing) return {SortedCatalogueState::Missing, "the sorted catalogue " + path + " is missing"};
  // A folder or FIFO of the name is replaced by the rewrite.
  if (!all.open) return {SortedCatalogueState::Stale, "the sorted catalogue cannot be read: " + all.error};
  auto stale = [&](const std::string& what) {
    return SortedCatalogueCheck{SortedCatalogueState::Stale, "the sorted catalogue " + path + " " + what};
  };
  // Equal counts are settled first because the loop further down reads idx.record(n) for each n of
  // all, and substr throws past the end.
  if (all.count() != idx.count())
    return stale("holds " + std::to_string(all.count()) + " records, the catalogue " + std::to_string(idx.count()));
  if (all.partial) return stale("ends in a partial record");
  for (std::int32_t n = 1; n < all.count(); ++n)
    if (CompareSortKeys(RecordSortKey(Bytes(all.record(n - 1))), RecordSortKey(Bytes(all.record(n)))) > 0)
      return stale("is out of order at record " + std::to_string(n));
  // Equal keys may stand in any order, so the records are compared as sorted lists, in which a
  // duplicate must occur equally often on both sides. The views point into idx and all, so no
  // record is copied.
  std::vector<std::string_view> a, b;
  for (std::int32_t n = 0; n < all.count(); ++n) {
    a.push_back(all.record(n));
    b.push_back(idx.record(n));
  }
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  if (a != b) return stale("holds other records than the catalogue");
  return {};
}

}  // namespace

SortedCatalogueCheck CheckSortedCatalogue(const TDatabase& db) {
  return Compare(db, ReadCatalogueFile(db.CatalogueFileName()), ReadCatalogueFile(db.SortedCatalogueFileName()));
}

bool RepairSortedCatalogue(TDatabase& db) {
  const SortedCatalogueState state = CheckSortedCatalogue(db).state;
  if (state == SortedCatalogueState::InStep || state == SortedCatalogueState::NoCatalogue) return false;
  if (const FileResult rebuilt = db.RebuildSortedCatalogue(); !rebuilt)
    throw ZorError("The sorted catalogue cannot be written: " + rebuilt.error());
  return true;
}

TSortedCatalogue TSortedCatalogue::Load(const TDatabase& db) {
  TSortedCatalogue rows;
  WholeFile idx = ReadCatalogueFile(db.CatalogueFileName());
  WholeFile all = ReadCatalogueFile(db.SortedCatalogueFileName());
  const SortedCatalogueCheck check = Compare(db, idx, all);
  // The count comes from the catalogue even when the copy is missing, so the list keeps its length
  // and entry returns empty rows.
  rows.count_ = idx.count();
  switch (check.state) {
    case SortedCatalogueState::InStep:
      rows.source_ = Source::SortedFile;
      rows.path_ = db.SortedCatalogueFileName();
      rows.records_ = std::move(all.records);
      rows.number_.resize(static_cast<std::size_t>(rows.count_));
      std::iota(rows.number_.begin(), rows.number_.end(), 0);
      break;
    case SortedCatalogueState::Stale: {
      rows.source_ = Source::Catalogue;
      rows.why_ = check.why;
      rows.path_ = db.CatalogueFileName();
      std::vector<std::string> keys;
      for (std::int32_t n = 0; n < idx.count(); ++n) keys.push_back(RecordSortKey(Bytes(idx.record(n))));
      rows.number_.resize(static_cast<std::size_t>(idx.count()));
      std::iota(rows.number_.begin(), rows.number_.end(), 0);
      // Sorts record numbers rather than records, while keys stays indexed by record number. Keys
      // C, A, B give number_ 1, 2, 0, so row 0 is record 1.
      std::stable_sort(rows.number_.begin(), rows.number_.end(), [&](std::int32_t a, std::int32_t b) {
        return CompareSortKeys(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]) < 0;
      });
      rows.records_.reserve(idx.records.size());
      for (const std::int32_t n : rows.number_) rows.records_.append(idx.record(n));
      break;
    }
    case SortedCatalogueState::Missing:
    case SortedCatalogueState::NoCatalogue:
      rows.source_ = Source::None;
      rows.why_ = check.why;
      break;
  }
  return rows;
}

TFontEntry TSortedCatalogue::entry(std::int32_t row) const {
  if (row < 0 || row >= count_ || source_ == Source::None) return EmptyFontEntry();
  const auto* r = reinterpret_cast<const std::uint8_t*>(records_.data()) + static_cast<std::size_t>(row) * kFontRecordSize;
  // number_ turns the row back into a record number of path_, so an error names the place in the
  // file the row was read from.
  return DecodeFontRecord(r, RecordLabel(path_, number_[static_cast<std::size_t>(row)]));
}

}  // namespace zor
