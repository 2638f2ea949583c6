#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/fd_file.h"
#include "engine/database/database.h"
#include "engine/recognition/proportions.h"

namespace zor {

// The fonts' proportions beside the catalogue, in "PROPORT.DAT" of the data
// directory (found whatever its case). A database without it works as
// before: nothing is known of any font's proportions.
//
// Layout, all integers little-endian:
//   header, 16 bytes: "ZORPROP" and a 0 byte; version (u16, 1); record size
//     (u16, 374); characters per record (u16, 62); 0 (u16)
//   record n, at 16 + 374 n, for font number n: the cap height (i16; 0 for a
//     font of which nothing is known), then for each character index the
//     width, top and bottom of its glyph (3 x i16), as TGlyphProportion.
// Records past the end of the file are unknown fonts; a record written past
// the end leaves zeros (unknown fonts) in the gap.
inline constexpr const char* kProportionFileName = "PROPORT.DAT";
constexpr int kProportionHeaderSize = 16;
constexpr int kProportionRecordSize = 2 + 6 * kCharCount;

std::string ProportionFileName(const TDatabase& db);

// Reads records from a database's file, opened once. Without a readable file
// of this layout every font is unknown.
class TProportionReader {
 public:
  explicit TProportionReader(const TDatabase& db);
  ~TProportionReader();
  TProportionReader(const TProportionReader&) = delete;
  TProportionReader& operator=(const TProportionReader&) = delete;

  bool HasFile() const { return file_.isOpen(); }
  // Font `font`'s record; nullopt when the file lacks it or it is unknown.
  std::optional<TFontProportions> Read(std::int32_t font) const;

 private:
  FdFile file_;
};

// Writes font `font`'s record, creating the file with its header when
// missing. Throws ZorError when the file cannot be written or holds
// something else than this layout.
void WriteFontProportions(const TDatabase& db, std::int32_t font, const TFontProportions& proportions);

// The record's 374 bytes, and back.
void EncodeProportions(const TFontProportions& p, std::uint8_t* out);
TFontProportions DecodeProportions(const std::uint8_t* in);

}  // namespace zor
