#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/database/font_entry.h"
#include "engine/database/pattern_file.h"
#include "engine/database/pattern_record.h"
#include "engine/core/char_index.h"

namespace zor {

class TextTable;

// True when a file (any size) of that name is present.
bool FileExists(const std::string& path);

// dir + relative, each component of relative matched without regard to case
// against what exists on disk; components that do not exist keep the
// spelling given. dir is used as it stands.
std::string ResolvePath(const std::string& dir, const std::string& relative);

// A font database directory: the program's data directory, or one opened
// through a handle. Paths end in "/". Font numbers are 32-bit record numbers.
class TDatabase {
 public:
  TDatabase() = default;
  explicit TDatabase(const std::string& path) { SetDataDirectory(path); }

  // Stores the path, appending "/" when missing (an empty path stays empty
  // and names files relative to the working directory). Not cut to 255
  // bytes: a cut path would name another directory.
  void SetDataDirectory(const std::string& path);
  const std::string& DataDirectory() const { return dir_; }

  std::string CatalogueFileName() const;        // FONTLIST.IDX
  std::string SortedCatalogueFileName() const;  // FONTLIST.ALL

  // Whole 60-byte records of FONTLIST.IDX; 0 when it cannot be opened.
  std::int32_t FontCount() const;
  // Record n of FONTLIST.IDX. Throws ZorError naming the file and record when
  // the record is damaged; EmptyFontEntry when it does not exist.
  TFontEntry ReadFontEntry(std::int32_t n) const;
  // Record n of FONTLIST.ALL, same rules.
  TFontEntry ReadSortedEntry(std::int32_t n) const;

  // The record number of (name, code, style), or -1. The name is cut to the
  // 49 bytes a record holds and compared without trailing blanks, the code
  // padded to 3 as stored. With append, a missing entry is added after the
  // last whole record (one write, synced; a partial trailing record is
  // overwritten; a missing catalogue is created), and the sorted catalogue is
  // rewritten to match, atomically. Throws ZorError for a damaged record met
  // before a match, and when appending cannot write.
  std::int32_t FindFontEntry(TFontEntry entry, bool append);
  // Rewrites FONTLIST.ALL from FONTLIST.IDX in SortKey order (stable).
  bool RebuildSortedCatalogue();
  // Binary search of FONTLIST.ALL over records 0 .. FontCount() - 1; the
  // first record whose SortKey equals the key's (ASCII case ignored).
  std::optional<TFontEntry> FindSortedEntry(const TFontEntry& key) const;
  // Whole records of FONTLIST.ALL; -1 when it cannot be opened.
  std::int32_t SortedRecordCount() const;

  // letter is the character itself; form 1 is the values form ("a"), any
  // other the counts form ("c"). Existing files are found whatever their case.
  std::string PatternFileName(char letter, int form) const;
  // Stores record as record `font` of the file, creating it (and the DTA
  // folder) when missing; records between the last whole record and `font`
  // are written as records of every cell -1.0 (zero counts). False when the
  // letter is no character, `font` is negative or the write fails (a file
  // extended in part is cut back).
  bool WritePatternRecord(const PatternRecord& record, std::int32_t font, char letter, int form);
  // The records of one font for all 62 characters, by character index: as
  // WritePatternRecord for each in index order, with the pattern folder
  // listed once to resolve the names. Returns kCharCount when all were
  // written, else the index of the first character whose record could not be
  // written (the ones before it are written).
  int WriteFontRecords(const std::array<PatternRecord, kCharCount>& records, std::int32_t font, int form);
  // Each entry as FindFontEntry(entry, true) in turn, but the missing ones are
  // appended with one write and one sync, and the sorted catalogue is
  // rewritten once. Returns the entries' font numbers. Throws as
  // FindFontEntry does; on a failed write nothing of the batch is added.
  std::vector<std::int32_t> AppendFontEntries(std::vector<TFontEntry> entries);
  // Every whole record of FONTLIST.IDX in font-number order, read at once.
  // Throws ZorError for a damaged record.
  std::vector<TFontEntry> ReadFontEntries() const;

  // The values-form file of character index ch when it exists (even empty), else the counts form.
  PatternFile OpenPatternFile(int ch) const;
  // Record `font` of character ch; nullopt when the record is missing.
  std::optional<TFeatureVector> ReadPattern(std::int32_t font, int ch) const;

  // PICT/<code>/<code><5 digits, first one shifted by style>.BMP, the code
  // without trailing blanks; empty when the code could leave the directory
  // (separators, ".", "..", NUL), is blank, or the number is outside 0 .. 32767.
  std::string PictureFileName(const TFontEntry& entry) const;
  // TEXT/<language>/<name>.BMP, else TEXT/<name>.BMP, else empty; the
  // language letter is text 1000; the same safety rule as for codes.
  std::string TextPictureFileName(const std::string& name, const TextTable& texts) const;
  std::string TextPictureFileName(const std::string& name) const;

 private:
  std::string dir_;
};

// Writes whole fonts' records into the pattern files of one form of a
// database, as TDatabase::WriteFontRecords does, for many fonts in a row: the
// pattern folder is listed once, and each file is opened once, on first use,
// and kept open until the writer is destroyed. Nothing else may rename or
// remove pattern files meanwhile.
class TPatternRecordWriter {
 public:
  TPatternRecordWriter(const TDatabase& db, int form);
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

 private:
  bool prepare();
  int file(int ch, bool& created);

  std::string dataDir_;
  std::string folder_;  // resolved pattern folder, without a trailing "/"
  int form_;
  bool listed_ = false;
  int folderFd_ = -1;
  std::array<std::string, kCharCount> names_{};  // spelling on disk, or empty
  std::array<int, kCharCount> fds_{};
};

// The values-form pattern file of the first character that has one, or empty.
// Readers take such a file in place of the counts-form file that the
// generator writes, so fonts added to that database would not be found.
std::string FirstValuesFormPatternFile(const TDatabase& db);
// Throws ZorError naming that file when there is one.
void RequireCountsFormPatterns(const TDatabase& db);

// The three database handles (0 unused, 1 the generator's private database,
// 2 the data directory dialog).
class TDatabaseHandles {
 public:
  static constexpr int kCount = 3;
  void SetDatabaseDirectory(int h, const std::string& path);
  const std::string& DatabaseDirectory(int h) const;
  bool DatabaseHasCatalogue(int h) const;
  bool OpenDatabase(int h);
  std::int32_t DatabaseFontCount(int h);
  TFontEntry ReadDatabaseEntry(int h, std::int32_t n);  // never throws
  void CloseDatabase(int h);
  // New, empty database in the existing directory: catalogue files, DTA,
  // PICT, TEXT and 62 empty counts-form pattern files. Files already there
  // are kept as they are. True when FONTLIST.IDX exists afterwards.
  bool CreateDatabase(int h);
  void ClearAll();

 private:
  struct OpenFile;  // closes its descriptor when the last holder lets go
  struct Handle {
    std::string dir;
    bool idxOpen = false;
    bool allOpen = false;
    std::shared_ptr<OpenFile> idx;
    std::shared_ptr<OpenFile> all;
  };
  Handle* handle(int h);
  const Handle* handle(int h) const;
  std::array<Handle, kCount> handles_{};
};

}  // namespace zor
