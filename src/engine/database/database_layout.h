#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace zor {

// The names of a database directory's files and folders, as the program
// spells them when it creates them (existing ones are found whatever their case).
inline constexpr const char* kCatalogueName = "FONTLIST.IDX";
inline constexpr const char* kSortedCatalogueName = "FONTLIST.ALL";
inline constexpr const char* kPatternFolderName = "DTA";
inline constexpr const char* kPictureFolderName = "PICT";
inline constexpr const char* kTextFolderName = "TEXT";

// Whole records of recordSize bytes in size bytes, at most the largest font number.
inline std::int32_t WholeRecords(std::int64_t size, std::int64_t recordSize) {
  if (size <= 0) return 0;
  return static_cast<std::int32_t>(std::min<std::int64_t>(size / recordSize, std::numeric_limits<std::int32_t>::max()));
}

// "<path> record <n>", where a damaged record is named in messages.
inline std::string RecordLabel(const std::string& path, std::int64_t n) {
  return path + " record " + std::to_string(n);
}

// The folder to flush after creating a name in dir ("" is the working directory).
inline std::string FolderOrCurrent(const std::string& dir) { return dir.empty() ? std::string(".") : dir; }

}  // namespace zor
