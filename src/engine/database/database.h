#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/database/font_entry.h"
#include "engine/database/pattern_file.h"
#include "engine/recognition/features.h"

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

  // Stores the path (at most 255 bytes), appending "/" when missing.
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

  // The record number of (name, code, style), or -1. With append, a missing
  // entry is added at the end (a missing catalogue is created), and the
  // sorted catalogue is rewritten to match, atomically.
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
  // Stores record as record `font` of the file, creating it when missing;
  // records between the old end and `font` are written as zero counts.
  bool WritePatternRecord(const PatternRecord& record, std::int32_t font, char letter, int form);
  // The values-form file of character index ch when it exists (even empty), else the counts form.
  PatternFile OpenPatternFile(int ch) const;
  // Record `font` of character ch; nullopt when the record is missing.
  std::optional<TFeatureVector> ReadPattern(std::int32_t font, int ch) const;

  // Pict/<code>/<code><5 digits, first one shifted by style>.BMP; empty when
  // the code could leave the directory (separators, "..", NUL).
  std::string PictureFileName(const TFontEntry& entry) const;
  // TEXT/<language>/<name>.BMP, else TEXT/<name>.BMP, else empty.
  std::string TextPictureFileName(const std::string& name, const TextTable& texts) const;
  std::string TextPictureFileName(const std::string& name) const;

 private:
  std::string dir_;
};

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
  // PICT, TEXT and 62 empty counts-form pattern files.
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
