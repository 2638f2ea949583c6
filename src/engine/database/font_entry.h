#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zor {

class TextTable;

// A catalogue entry. Identity is (Name, Code, Style); PictureNumber is not part of it.
struct TFontEntry {
  std::string Name;          // at most 49 bytes, no trailing blanks
  std::string Code = "---";  // foundry code, up to 3 bytes (blanks kept when read)
  std::int32_t PictureNumber = 0;  // 0 .. 32767
  char Style = ' ';          // ' ' regular, '1' bold, '2' italic, '3' bold italic
  friend bool operator==(const TFontEntry&, const TFontEntry&) = default;
};

inline TFontEntry EmptyFontEntry() { return TFontEntry{}; }

constexpr int kFontRecordSize = 60;
using FontRecord = std::array<std::uint8_t, kFontRecordSize>;
// The widths of the name and code fields of a record.
constexpr std::size_t kFontNameSize = 49;
constexpr std::size_t kFontCodeSize = 3;

// text cut to width bytes, or padded with blanks to it.
std::string FixedWidthField(const std::string& text, std::size_t width);
// text without its trailing blanks: a code read from a record keeps them,
// and names and codes are compared and shown without.
std::string WithoutTrailingBlanks(std::string text);
// The entry as its record holds it: the name cut to 49 bytes without
// trailing blanks, the code cut or padded to 3, so an entry in hand equals
// the one read back from its record.
TFontEntry StoredFontEntry(TFontEntry entry);

FontRecord EncodeFontRecord(const TFontEntry& entry);
// Throws ZorError when the picture-number field is not a decimal integer;
// `where` (file and record) is put into the message.
TFontEntry DecodeFontRecord(const std::uint8_t* record, const std::string& where = "");

// Style table.
std::string StyleMark(char style);     // "", " <bol>", " <ita>", " <bol,ita>"
char StyleSortLetter(char style);      // 'A', 'C', 'B', 'D'
int StylePictureOffset(char style);    // 0, 4, 8, 12
// "1" for " <bol>" etc.; the marks searched in the order " <bol,ita>", " <ita>", " <bol>".
struct NameAndStyle {
  std::string name;
  char style = ' ';
};
NameAndStyle SplitStyleMark(const std::string& title);

// Name padded to 49, sort letter, foundry code.
std::string SortKey(const TFontEntry& entry);
// The sort key of a raw 60-byte record, the same as SortKey of its decoded entry.
std::string RecordSortKey(const std::uint8_t* record);
// Case-insensitive for ASCII letters, other bytes by code: <0, 0, >0.
int CompareSortKeys(const std::string& a, const std::string& b);

std::string EntryTitle(const TFontEntry& entry);  // name + style mark
// EntryTitle + " " + FoundrySuffix(code).
std::string EntryDisplayText(const TFontEntry& entry, const TextTable& texts);
std::string EntryDisplayText(const TFontEntry& entry);  // built-in texts

}  // namespace zor
