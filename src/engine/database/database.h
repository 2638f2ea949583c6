#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/atomic_file.h"
#include "engine/core/char_index.h"
#include "engine/database/database_checks.h"
#include "engine/database/database_handles.h"
#include "engine/database/font_entry.h"
#include "engine/database/link_check.h"
#include "engine/database/pattern_file.h"
#include "engine/database/pattern_record.h"
#include "engine/database/pattern_record_writer.h"
#include "engine/database/resolve_path.h"
#include "engine/database/sorted_catalogue.h"

namespace zor {

class TextTable;

// The pattern file readers take for a character, and its form.
struct PatternFileChoice {
  std::string path;
  PatternForm form = PatternForm::Counts;
};

// Where a font's picture lies, relative to the data directory, as spelled
// for a new file: PICT/<code> and <code><5 digits>.BMP (see
// TDatabase::PictureFileName); none when the entry cannot have one.
struct PicturePlace {
  std::string folder;
  std::string file;
};
std::optional<PicturePlace> PicturePlaceOf(const TFontEntry& entry);

// A font database directory: the program's data directory, or one opened
// through a handle. Paths end in "/". Font numbers are 32-bit record numbers.
// The catalogue members live in catalogue.cpp, the pattern files' in
// pattern_files.cpp, the pictures' in picture_names.cpp.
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
  // Rewrites FONTLIST.ALL from FONTLIST.IDX in SortKey order (stable); a
  // failure says why (no readable catalogue, a write that failed).
  FileResult RebuildSortedCatalogue();
  // Binary search of FONTLIST.ALL over records 0 .. FontCount() - 1; the
  // first record whose SortKey equals the key's (ASCII case ignored).
  std::optional<TFontEntry> FindSortedEntry(const TFontEntry& key) const;
  // Whole records of FONTLIST.ALL; -1 when it cannot be opened.
  std::int32_t SortedRecordCount() const;
  // Each entry as FindFontEntry(entry, true) in turn, but the missing ones are
  // appended with one write and one sync, and the sorted catalogue is
  // rewritten once. Returns the entries' font numbers. Throws as
  // FindFontEntry does; on a failed write nothing of the batch is added.
  std::vector<std::int32_t> AppendFontEntries(std::vector<TFontEntry> entries);
  // Every whole record of FONTLIST.IDX in font-number order, read at once.
  // Throws ZorError for a damaged record.
  std::vector<TFontEntry> ReadFontEntries() const;

  // letter is the character itself; DTA/a<index> for the values form,
  // DTA/c<index> for the counts form. Existing files are found whatever
  // their case. Empty for a letter that is no character.
  std::string PatternFileName(char letter, PatternForm form) const;
  // Stores record as record `font` of the file, creating it (and the DTA
  // folder) when missing; records between the last whole record and `font`
  // are written as records of every cell -1.0 (zero counts). False when the
  // letter is no character, `font` is negative or the write fails (a file
  // extended in part is cut back).
  bool WritePatternRecord(const PatternRecord& record, std::int32_t font, char letter, PatternForm form);
  // The records of one font for all 62 characters, by character index: as
  // WritePatternRecord for each in index order, with the pattern folder
  // listed once to resolve the names. Returns kCharCount when all were
  // written, else the index of the first character whose record could not be
  // written (the ones before it are written).
  int WriteFontRecords(const std::array<PatternRecord, kCharCount>& records, std::int32_t font, PatternForm form);

  // The file readers take for character index ch: the values-form file when
  // a file of that name exists (even empty), else the counts-form file.
  // An empty path for an index that is no character.
  PatternFileChoice PatternFileToRead(int ch) const;
  // The file PatternFileToRead names, mapped.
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

// The values-form pattern file of the first character that has one, or empty.
// Readers take such a file in place of the counts-form file that the
// generator writes, so fonts added to that database would not be found.
std::string FirstValuesFormPatternFile(const TDatabase& db);
// Throws ZorError naming that file when there is one.
void RequireCountsFormPatterns(const TDatabase& db);

}  // namespace zor
