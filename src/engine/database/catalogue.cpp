// The catalogue FONTLIST.IDX and its sorted copy FONTLIST.ALL: reading
// records, finding and appending entries, rewriting the sorted copy.
#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <numeric>
#include <vector>

#include "engine/core/atomic_file.h"
#include "engine/core/errors.h"
#include "engine/database/database.h"
#include "engine/database/database_file.h"
#include "engine/database/database_layout.h"

namespace zor {

namespace {

TFontEntry ReadRecordOf(const std::string& path, std::int32_t n) {
  // A negative number, a file that does not open and a short read all give the empty entry,
  // whereas ForEachRecord throws when a read falls short.
  if (n < 0) return EmptyFontEntry();
  const FdFile file = OpenDatabaseFileForReading(path);
  if (!file.isOpen()) return EmptyFontEntry();
  FontRecord r;
  if (file.readAt(r.data(), r.size(), static_cast<std::int64_t>(n) * kFontRecordSize) != r.size())
    return EmptyFontEntry();
  return DecodeFontRecord(r.data(), RecordLabel(path, n));
}

// These three fields alone decide whether a font is already listed. An entry that differs
// elsewhere counts as present, so AppendFontEntries returns the existing number and writes nothing
// for it.
bool SameIdentity(const TFontEntry& a, const TFontEntry& b) {
  return a.Name == b.Name && a.Code == b.Code && a.Style == b.Style;
}

// Calls visit(number, entry) for each whole record in order until it
// returns true; throws for a record that cannot be read or decoded.
template <typename Visit>
void ForEachRecord(const FdFile& file, const std::string& path, std::int32_t count, Visit visit) {
  constexpr std::int32_t kChunkRecords = 4096;
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min(kChunkRecords, std::max(count, 1))) *
                                kFontRecordSize);
  for (std::int32_t base = 0; base < count; base += kChunkRecords) {
    // The last chunk may be smaller: 5000 records are read as 4096 and then 904.
    const std::int32_t n = std::min(kChunkRecords, count - base);
    const std::size_t want = static_cast<std::size_t>(n) * kFontRecordSize;
    const std::size_t got = file.readAt(buf.data(), want, static_cast<std::int64_t>(base) * kFontRecordSize);
    if (got != want)
      throw ZorError("The catalogue cannot be read: " +
                     (errno != 0 ? file.Describe("cannot read") : path + ": it ends before its last record"));
    for (std::int32_t i = 0; i < n; ++i) {
      const std::uint8_t* r = buf.data() + static_cast<std::size_t>(i) * kFontRecordSize;
      if (visit(base + i, DecodeFontRecord(r, RecordLabel(path, base + i)))) return;
    }
  }
}

}  // namespace

// Returns -1 when the sorted file does not open, which keeps that case apart from a file without
// records; FontCount gives 0 for both.
std::int32_t TDatabase::SortedRecordCount() const {
  const FdFile file = OpenDatabaseFileForReading(SortedCatalogueFileName());
  return file.isOpen() ? WholeRecords(file.size(), kFontRecordSize) : -1;
}

std::int32_t TDatabase::FontCount() const {
  const FdFile file = OpenDatabaseFileForReading(CatalogueFileName());
  return file.isOpen() ? WholeRecords(file.size(), kFontRecordSize) : 0;
}

TFontEntry TDatabase::ReadFontEntry(std::int32_t n) const { return ReadRecordOf(CatalogueFileName(), n); }
TFontEntry TDatabase::ReadSortedEntry(std::int32_t n) const { return ReadRecordOf(SortedCatalogueFileName(), n); }

std::int32_t TDatabase::FindFontEntry(TFontEntry entry, bool append) {
  // Passed on before StoredFontEntry is applied, as AppendFontEntries does that itself. This path
  // throws on failure, while the plain search below returns -1 when the catalogue does not open.
  if (append) return AppendFontEntries({std::move(entry)}).front();
  entry = StoredFontEntry(std::move(entry));
  const std::string path = CatalogueFileName();
  const FdFile file = OpenDatabaseFileForReading(path);
  if (!file.isOpen()) return -1;
  std::int32_t found = -1;
  ForEachRecord(file, path, WholeRecords(file.size(), kFontRecordSize), [&](std::int32_t n, const TFontEntry& e) {
    // Returning false continues the scan, so the lowest matching record number wins.
    if (!SameIdentity(e, entry)) return false;
    found = n;
    return true;
  });
  return found;
}

std::vector<TFontEntry> TDatabase::ReadFontEntries() const {
  std::vector<TFontEntry> entries;
  const std::string path = CatalogueFileName();
  const FdFile file = OpenDatabaseFileForReading(path);
  if (!file.isOpen()) return entries;
  const std::int32_t count = WholeRecords(file.size(), kFontRecordSize);
  entries.reserve(static_cast<std::size_t>(count));
  ForEachRecord(file, path, count, [&](std::int32_t, const TFontEntry& e) {
    entries.push_back(e);
    return false;
  });
  return entries;
}

// Returns one record number per entry, in the order given. With 100 records, A stored at 7 and B
// and C new, the list A, B, C, B gives 7, 100, 101, 100 and adds two records. Scan, numbering and
// write belong under the one lock, since the new numbers follow from the count read here.
std::vector<std::int32_t> TDatabase::AppendFontEntries(std::vector<TFontEntry> entries) {
  std::vector<std::int32_t> numbers(entries.size(), -1);
  if (entries.empty()) return numbers;
  for (TFontEntry& e : entries) e = StoredFontEntry(std::move(e));

  const std::string path = CatalogueFileName();
  // Asked before the file is opened for writing, because the answer decides further down whether
  // the folder needs syncing.
  const bool existed = FileExists(path);
  FdFile file = OpenDatabaseFileForWriting(path, true);
  if (!file.isOpen()) throw ZorError("The catalogue cannot be opened for writing: " + file.error());
  // Two generators appending at once must not both add the same font.
  ::flock(file.get(), LOCK_EX);

  const std::int64_t size = file.size();
  const std::int32_t count = WholeRecords(size, kFontRecordSize);
  // Counts entries still without a number, so the scan can stop early. The loop over entries has
  // no break: one record may settle several equal entries.
  std::size_t unresolved = entries.size();
  ForEachRecord(file, path, count, [&](std::int32_t n, const TFontEntry& e) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (numbers[i] < 0 && SameIdentity(e, entries[i])) {
        numbers[i] = n;
        --unresolved;
      }
    return unresolved == 0;
  });

  // The missing entries in order, each once; a repeat takes the number of
  // its first appearance.
  std::string added;
  std::int32_t next = count;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (numbers[i] >= 0) continue;
    for (std::size_t j = 0; j < i && numbers[i] < 0; ++j)
      if (SameIdentity(entries[j], entries[i])) numbers[i] = numbers[j];
    if (numbers[i] >= 0) continue;
    // Thrown while the new records exist only in memory, so the catalogue's records are unchanged.
    if (next == std::numeric_limits<std::int32_t>::max()) throw ZorError("The catalogue " + path + " is full");
    const FontRecord record = EncodeFontRecord(entries[i]);
    added.append(reinterpret_cast<const char*>(record.data()), record.size());
    numbers[i] = next++;
  }
  if (added.empty()) {
    // Heal a sorted catalogue left behind by an earlier failed rewrite, by
    // another tool or by damage.
    if (CheckSortedCatalogue(*this).state != SortedCatalogueState::InStep) RebuildSortedCatalogue();
    return numbers;
  }

  // One write of whole records at the end of the whole records, so the
  // catalogue is never left with a partial record; a partial record left by
  // earlier damage is overwritten.
  const std::int64_t at = static_cast<std::int64_t>(count) * kFontRecordSize;
  // The records are synced before the sorted copy is rebuilt from them, so the copy does not get
  // ahead of the catalogue on disk.
  if (!file.writeAt(added.data(), added.size(), at) || !file.sync()) {
    // Kept before the clean-up, so that the message tells why the write failed and not how
    // truncating went.
    const std::string why = file.error();
    if (file.truncate(size)) file.sync();
    throw ZorError("The catalogue cannot be written: " + why);
  }
  // A new file also needs its directory entry on disk, or it could vanish in a crash despite its
  // own sync.
  if (!existed) SyncDirectory(FolderOrCurrent(dir_));
  // The new records stay in the catalogue when this fails. Repeating the call then finds all of
  // them present and reaches the healing branch above, which tries the rebuild again.
  if (const FileResult sorted = RebuildSortedCatalogue(); !sorted)
    throw ZorError("The sorted catalogue cannot be written: " + sorted.error());
  return numbers;
}

// Sorts record numbers rather than records, with each key computed once, then copies the raw bytes
// in that order. Nothing is decoded and encoded again, so each record in the sorted copy is byte
// for byte the one in the catalogue.
FileResult TDatabase::RebuildSortedCatalogue() {
  const FdFile file = OpenDatabaseFileForReading(CatalogueFileName());
  if (!file.isOpen()) return FileResult::Failure(file.error());
  const std::int32_t count = WholeRecords(file.size(), kFontRecordSize);
  std::string bytes(static_cast<std::size_t>(count) * kFontRecordSize, '\0');
  if (file.readAt(bytes.data(), bytes.size(), 0) != bytes.size())
    return FileResult::Failure(file.Describe("cannot read"));

  const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::vector<std::string> keys(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) keys[i] = RecordSortKey(raw + static_cast<std::size_t>(i) * kFontRecordSize);
  std::vector<std::int32_t> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  // Stable, so records with equal keys keep their catalogue order and FindSortedEntry meets the
  // earliest of them first.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::int32_t a, std::int32_t b) { return CompareSortKeys(keys[a], keys[b]) < 0; });
  std::string sorted;
  sorted.reserve(bytes.size());
  for (const std::int32_t i : order) sorted.append(bytes, static_cast<std::size_t>(i) * kFontRecordSize, kFontRecordSize);
  return WriteFileAtomically(SortedCatalogueFileName(), sorted);
}

std::optional<TFontEntry> TDatabase::FindSortedEntry(const TFontEntry& key) const {
  // The range comes from the main catalogue, not from the sorted file, so sorted records beyond
  // that count are not looked at.
  const std::int32_t count = FontCount();
  const std::string path = SortedCatalogueFileName();
  const FdFile file = OpenDatabaseFileForReading(path);
  if (!file.isOpen() || count == 0) return std::nullopt;
  const std::int32_t available = WholeRecords(file.size(), kFontRecordSize);
  const std::string wanted = SortKey(key);

  // Records the sorted file lacks sort after everything, so a short file is
  // searched only where it has records.
  auto compareAt = [&](std::int32_t n, FontRecord& r) {
    // With count 5 and available 3, records 3 and 4 compare as above the key. A key larger than
    // the three present ends the search at lo = 3, where the final comparison reports no match.
    if (n >= available) return 1;
    if (file.readAt(r.data(), r.size(), static_cast<std::int64_t>(n) * kFontRecordSize) != r.size()) return 1;
    return CompareSortKeys(RecordSortKey(r.data()), wanted);
  };
  std::int32_t lo = 0, hi = count;  // first record not below the key
  FontRecord r;
  while (lo < hi) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    if (compareAt(mid, r) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  // The record is read again because r holds the last one probed, which need not be lo: when the
  // last step was lo = mid + 1, it is the record before.
  if (lo >= count || compareAt(lo, r) != 0) return std::nullopt;
  return DecodeFontRecord(r.data(), RecordLabel(path, lo));
}

}  // namespace zor
