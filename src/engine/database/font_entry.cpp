/*
 * Converts catalogue entries to and from 60-byte text records, and derives sort keys and display
 * titles from them. The encoder, the decoder and RecordSortKey share the column offsets below, and
 * RecordSortKey reads the raw bytes without decoding, so a layout change has to suit all three.
 * Names and codes are brought to fixed widths before they enter a record or a key, which lets keys
 * be compared position by position. The style character selects the mark, sort letter and picture
 * offset, and an unknown character counts as regular in each.
 */
#include "engine/database/font_entry.h"

#include <algorithm>
#include <cstring>

#include "engine/app/text_table.h"
#include "engine/core/ascii.h"
#include "engine/core/errors.h"
#include "engine/database/foundries.h"

namespace zor {

namespace {

constexpr std::size_t kNameSize = kFontNameSize;
// Columns: name 0..48, style 49, code 50..52, picture number 53..57, then CR LF at 58 and 59.
constexpr std::size_t kStyleOffset = 49;
constexpr std::size_t kCodeOffset = 50;
constexpr std::size_t kCodeSize = kFontCodeSize;
constexpr std::size_t kNumberOffset = 53;
constexpr std::size_t kNumberSize = 5;
constexpr std::int32_t kMaxPictureNumber = 32767;

// The field as it can be shown in a message: control bytes would garble it.
std::string Printable(const std::uint8_t* p, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += (p[i] < 0x20 || p[i] == 0x7F) ? '?' : static_cast<char>(p[i]);
  return s;
}

}  // namespace

std::string FixedWidthField(const std::string& text, std::size_t width) {
  std::string s = text.substr(0, std::min(text.size(), width));
  s.resize(width, ' ');
  return s;
}

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TFontEntry StoredFontEntry(TFontEntry entry) {
  // The cut comes before the trim because cutting can itself leave a blank at the end: a longer
  // name whose 49th byte is a blank is stored with 48 bytes or fewer.
  entry.Name = WithoutTrailingBlanks(entry.Name.substr(0, std::min(entry.Name.size(), kNameSize)));
  entry.Code = FixedWidthField(entry.Code, kCodeSize);
  return entry;
}

FontRecord EncodeFontRecord(const TFontEntry& entry) {
  // This range also keeps the copy of the digits inside its field: 32767 has five digits, exactly
  // kNumberSize, and a minus sign cannot occur.
  if (entry.PictureNumber < 0 || entry.PictureNumber > kMaxPictureNumber)
    throw ZorError("picture number " + std::to_string(entry.PictureNumber) + " of '" + entry.Name +
                   "' is outside 0 .. 32767");
  FontRecord r;
  r.fill(' ');
  const std::string name = FixedWidthField(entry.Name, kNameSize);
  const std::string code = FixedWidthField(entry.Code, kCodeSize);
  std::memcpy(r.data(), name.data(), kNameSize);
  r[kStyleOffset] = static_cast<std::uint8_t>(entry.Style);
  std::memcpy(r.data() + kCodeOffset, code.data(), kCodeSize);
  const std::string digits = std::to_string(entry.PictureNumber);
  // Right-aligned over the blanks already filled in: 42 has two digits, so it goes to 53 + 5 - 2 =
  // 55 + 1 = 56 and leaves 53..55 blank.
  std::memcpy(r.data() + kNumberOffset + kNumberSize - digits.size(), digits.data(), digits.size());
  r[58] = 0x0D;
  r[59] = 0x0A;
  return r;
}

// Reads bytes 0..57, so the caller must supply at least that many; the line end at 58 and 59 is
// not checked.
TFontEntry DecodeFontRecord(const std::uint8_t* record, const std::string& where) {
  TFontEntry e;
  std::size_t len = kNameSize;
  while (len > 0 && record[len - 1] == ' ') --len;
  e.Name.assign(reinterpret_cast<const char*>(record), len);
  e.Style = static_cast<char>(record[kStyleOffset]);
  e.Code.assign(reinterpret_cast<const char*>(record + kCodeOffset), kCodeSize);

  const std::uint8_t* field = record + kNumberOffset;
  std::size_t i = 0;
  while (i < kNumberSize && field[i] == ' ') ++i;
  // An optional sign, then digits only; the value decides whether a
  // negative number is acceptable ("-0" is 0).
  bool negative = false;
  if (i < kNumberSize && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  // False for a field that is all blanks or ends right after its sign, since no digit is left to
  // read.
  bool valid = i < kNumberSize;
  std::int32_t value = 0;
  for (; valid && i < kNumberSize; ++i) {
    // Blanks are accepted only in front: "12   " fails at its third character.
    if (field[i] < '0' || field[i] > '9') {
      valid = false;
      break;
    }
    // At most five digits are read, so the value stays within 99999 and cannot overflow before the
    // range check below.
    value = value * 10 + (field[i] - '0');
  }
  if (!valid || value > kMaxPictureNumber || (negative && value != 0)) {
    const std::string text = "'" + Printable(field, kNumberSize) + "' is not a valid picture number";
    throw ZorError(where.empty() ? text : where + ": " + text);
  }
  e.PictureNumber = value;
  return e;
}

std::string StyleMark(char style) {
  switch (style) {
    case '1': return " <bol>";
    case '2': return " <ita>";
    case '3': return " <bol,ita>";
    default: return "";
  }
}

// The letter follows the name in a sort key, so entries of one name come out as regular, italic,
// bold, bold italic.
char StyleSortLetter(char style) {
  switch (style) {
    case '1': return 'C';
    case '2': return 'B';
    case '3': return 'D';
    default: return 'A';
  }
}

int StylePictureOffset(char style) {
  switch (style) {
    case '1': return 4;
    case '2': return 8;
    case '3': return 12;
    default: return 0;
  }
}

NameAndStyle SplitStyleMark(const std::string& title) {
  static const struct {
    const char* mark;
    char style;
  } kMarks[] = {{" <bol,ita>", '3'}, {" <ita>", '2'}, {" <bol>", '1'}};
  for (const auto& m : kMarks) {
    // The mark may stand anywhere and what follows it is dropped, so "Garamond <ita> (X)" gives
    // "Garamond" and '2'.
    const std::size_t at = title.find(m.mark);
    if (at != std::string::npos) return {title.substr(0, at), m.style};
  }
  return {title, ' '};
}

// Name and code are brought to their stored widths, so a key built from an
// entry in hand equals the key of its catalogue record.
std::string SortKey(const TFontEntry& entry) {
  return FixedWidthField(entry.Name, kNameSize) + StyleSortLetter(entry.Style) + FixedWidthField(entry.Code, kCodeSize);
}

// Must build the same 53 bytes as SortKey (49 + 1 + 3); the record's fields are already padded, so
// they are copied as they stand.
std::string RecordSortKey(const std::uint8_t* record) {
  std::string key(reinterpret_cast<const char*>(record), kNameSize);
  key += StyleSortLetter(static_cast<char>(record[kStyleOffset]));
  key.append(reinterpret_cast<const char*>(record + kCodeOffset), kCodeSize);
  return key;
}

int CompareSortKeys(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
    const auto x = static_cast<unsigned char>(AsciiUpper(a[i]));
    const auto y = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string EntryTitle(const TFontEntry& entry) { return entry.Name + StyleMark(entry.Style); }

std::string EntryDisplayText(const TFontEntry& entry, const TextTable& texts) {
  return EntryTitle(entry) + " " + FoundrySuffix(entry.Code, texts);
}

std::string EntryDisplayText(const TFontEntry& entry) { return EntryDisplayText(entry, TextTable::Builtin()); }

}  // namespace zor
