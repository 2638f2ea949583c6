#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/fd_file.h"
#include "engine/database/pattern_file.h"
#include "engine/database/pattern_record.h"
#include "engine/core/char_index.h"

namespace zor {

class TDatabase;

// Writes whole fonts' records into the pattern files of one form of a
// database, as TDatabase::WriteFontRecords does, for many fonts in a row: the
// pattern folder is listed once, and each file is opened once, on first use,
// and kept open until the writer is destroyed. Nothing else may rename or
// remove pattern files meanwhile.
class TPatternRecordWriter {
 public:
  TPatternRecordWriter(const TDatabase& db, PatternForm form);
  ~TPatternRecordWriter();
  TPatternRecordWriter(const TPatternRecordWriter&) = delete;
  TPatternRecordWriter& operator=(const TPatternRecordWriter&) = delete;

  // kCharCount when all 62 records were written, else the index of the first
  // character whose record could not be written.
  int Write(const std::array<PatternRecord, kCharCount>& records, std::int32_t font);
  // The records of consecutive fonts first, first + 1, .. with one write per
  // file; the same answer as Write. A character whose run could not be
  // written holds none of it.
  int WriteRun(const std::vector<std::array<PatternRecord, kCharCount>>& fonts, std::int32_t first);
  // The path of character index ch's file as written (resolved on first use).
  std::string FileName(int ch);
  // Why the last write stopped ("<path>: cannot write: No space left on
  // device"), empty when none did.
  const std::string& LastError() const { return error_; }

 private:
  bool prepare();
  FdFile* file(int ch, bool& created);

  std::string dataDir_;
  std::string folder_;  // resolved pattern folder, without a trailing "/"
  PatternForm form_;
  bool listed_ = false;
  FdFile folderFd_;
  std::array<std::string, kCharCount> names_{};  // spelling on disk, or empty
  std::array<FdFile, kCharCount> files_{};
  std::string error_;
};

// n records (bytes) into an open pattern file from record `font` on; records
// between the last whole record and `font` are filled with gap records of
// the form. A file extended in part is cut back to its old size. False when
// a write fails; why, when given, receives the cause.
bool WritePatternRecordsAt(FdFile& file, const std::uint8_t* bytes, std::size_t n, std::int32_t font,
                           PatternForm form, std::string* why = nullptr);

}  // namespace zor
