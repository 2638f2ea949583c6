#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/fd_file.h"
#include "engine/database/pattern_record.h"

namespace zor {

enum class PatternForm { Values = 1, Counts = 2 };

// The letter of a pattern file's name: "a" values, "c" counts.
constexpr char PatternFormLetter(PatternForm form) { return form == PatternForm::Values ? 'a' : 'c'; }

// One stored record as ink fractions: the values form read as it stands, the
// counts form converted cell by cell (a cell with no counts is -1.0).
TFeatureVector DecodePatternRecord(const std::uint8_t* record, PatternForm form);
// The record that fills a gap before a record written past the end of a
// file: every cell -1.0 (zero counts), so it never resembles a glyph.
PatternRecord GapPatternRecord(PatternForm form);

// One pattern file held whole in memory (mapped read-only, pages brought in
// as they are touched), for callers that want records by number. Only whole
// 256-byte records count; a trailing partial record is ignored. A file that
// is missing or cannot be read is a view of zero records.
class PatternFile {
 public:
  PatternFile() = default;
  static PatternFile Open(const std::string& path, PatternForm form);

  bool isOpen() const { return open_; }
  PatternForm form() const { return form_; }
  std::size_t recordCount() const { return size_ / kPatternRecordSize; }
  const std::uint8_t* data() const { return data_; }
  const std::uint8_t* record(std::size_t n) const { return data_ + n * kPatternRecordSize; }
  // Record n as ink fractions (counts converted with CountsToFeatures); a
  // record beyond the end reads as every cell -1.0.
  TFeatureVector features(std::size_t n) const;

 private:
  struct Mapping;
  std::shared_ptr<Mapping> mapping_;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  PatternForm form_ = PatternForm::Counts;
  bool open_ = false;
};

// One pattern file read in pieces of whole records into buffers the callers
// own and reuse: the search's pass, without mapping the file (no page-table
// work) and with each piece scored while it is still in the cache. Reads are
// positional, so several threads may read pieces of one file at once. Only
// the whole records present at opening count; a trailing partial record, and
// whatever a read error or a shrinking file leaves unread, are missing.
// Missing files, folders and other non-regular files open as no records.
// Owns its descriptor; move-only.
class PatternFileReader {
 public:
  PatternFileReader() = default;
  PatternFileReader(const std::string& path, PatternForm form);
  PatternFileReader(PatternFileReader&& other) noexcept;
  PatternFileReader& operator=(PatternFileReader&& other) noexcept;
  PatternFileReader(const PatternFileReader&) = delete;
  PatternFileReader& operator=(const PatternFileReader&) = delete;

  bool isOpen() const { return file_.isOpen(); }
  PatternForm form() const { return form_; }
  std::size_t recordCount() const { return records_; }
  // Reads records first .. first + records - 1 into out (room for that many)
  // and returns how many whole records it read from the start of that range:
  // fewer where the file ends or a read fails.
  std::size_t readAt(std::uint8_t* out, std::size_t first, std::size_t records) const;

 private:
  FdFile file_;
  PatternForm form_ = PatternForm::Counts;
  std::size_t records_ = 0;
};

}  // namespace zor
