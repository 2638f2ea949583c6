#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/database/font_entry.h"

namespace zor {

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
  // EmptyFontEntry for a record that is missing or damaged; only a failure
  // to allocate passes on.
  TFontEntry ReadDatabaseEntry(int h, std::int32_t n);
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
