#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/errors.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "fuzz_entries.h"
#include "fuzz_support.h"

using namespace zor;
using namespace zor::fuzz;

namespace {

// Identity as the catalogue stores it: name without trailing blanks, code
// padded to three bytes.
bool SameStoredIdentity(const TFontEntry& stored, const TFontEntry& key) {
  std::string name = key.Name.substr(0, 49);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  std::string code = key.Code.substr(0, 3);
  code.resize(3, ' ');
  return stored.Name == name && stored.Code == code && stored.Style == key.Style;
}

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

// Input: a mode byte (bit 0: also the file operations, which are a hundred
// times slower than decoding), one 60-byte record that gives the entry looked
// up, then the catalogue file.
int ZorFuzzCatalogue(const std::uint8_t* data, std::size_t size) {
  InputReader in(data, size);
  const bool withFiles = in.byte() & 1;
  const std::string_view keyBytes = in.bytes(kFontRecordSize);
  const std::string_view catalogue = in.rest();

  // Every whole record decodes or fails with a message; what decodes encodes
  // back to the same entry, and sort keys order consistently.
  std::string previousKey;
  for (std::size_t at = 0; at + kFontRecordSize <= catalogue.size(); at += kFontRecordSize) {
    const auto* record = reinterpret_cast<const std::uint8_t*>(catalogue.data() + at);
    try {
      const TFontEntry e = DecodeFontRecord(record, "record");
      Check(e.Name.size() <= 49 && e.Code.size() == 3, "decoded fields too long");
      Check(e.PictureNumber >= 0 && e.PictureNumber <= 32767, "picture number out of range");
      const FontRecord again = EncodeFontRecord(e);
      Check(DecodeFontRecord(again.data()) == e, "encode and decode disagree");
      const std::string key = SortKey(e);
      Check(Sign(CompareSortKeys(key, previousKey)) == -Sign(CompareSortKeys(previousKey, key)),
            "sort key comparison is not antisymmetric");
      Check(CompareSortKeys(key, key) == 0, "a sort key differs from itself");
      Check(EntryTitle(e).rfind(e.Name, 0) == 0, "the title does not start with the name");
      previousKey = key;
    } catch (const ZorError& error) {
      Check(std::strlen(error.what()) > 0, "empty error message");
    }
  }

  TFontEntry key;
  if (keyBytes.size() == kFontRecordSize) {
    try {
      key = DecodeFontRecord(reinterpret_cast<const std::uint8_t*>(keyBytes.data()));
    } catch (const ZorError&) {
      key.Name = std::string(keyBytes.substr(0, 20));
    }
  } else {
    key.Name = std::string(keyBytes);
  }

  if (!withFiles) return 0;
  // One folder for every input; only the two catalogue files are written
  // in it, so removing them empties it.
  static const std::string dir = FreshDirectory("catalogue");
  std::filesystem::remove(dir + "FONTLIST.IDX");
  std::filesystem::remove(dir + "FONTLIST.ALL");
  TDatabase db(dir);
  WriteBytes(db.CatalogueFileName(), catalogue);
  const std::int32_t count = db.FontCount();
  Check(count == static_cast<std::int32_t>(catalogue.size() / kFontRecordSize), "FontCount is not the whole records");

  std::int32_t found = -2;
  try {
    found = db.FindFontEntry(key, false);
    Check(found >= -1 && found < count, "FindFontEntry out of range");
    if (found >= 0) Check(SameStoredIdentity(db.ReadFontEntry(found), key), "FindFontEntry found another font");
  } catch (const ZorError&) {
  }
  // Reading without appending changes nothing.
  Check(ReadBytes(db.CatalogueFileName()) == catalogue, "a lookup changed the catalogue");

  try {
    const std::int32_t n = db.FindFontEntry(key, true);
    const std::int32_t after = db.FontCount();
    Check(n >= 0 && n < after, "appended number out of range");
    Check(found < 0 || n == found, "appending moved a catalogued font");
    Check(after == count || after == count + 1, "appending added more than one record");
    const std::string bytes = ReadBytes(db.CatalogueFileName());
    Check(bytes.size() % kFontRecordSize == 0 || after == count, "appending left a partial record");
    Check(bytes.compare(0, static_cast<std::size_t>(count) * kFontRecordSize, catalogue, 0,
                        static_cast<std::size_t>(count) * kFontRecordSize) == 0,
          "appending changed earlier records");
    Check(db.FindFontEntry(key, false) == n, "an appended font is not found again");
    Check(db.SortedRecordCount() == after, "sorted catalogue out of step after appending");
    const auto sorted = db.FindSortedEntry(key);
    Check(sorted.has_value(), "appended font missing from the sorted catalogue");
    Check(CompareSortKeys(SortKey(*sorted), SortKey(db.ReadFontEntry(n))) == 0, "sorted lookup found another key");
  } catch (const ZorError& error) {
    Check(std::strlen(error.what()) > 0, "empty error message");
  }
  return 0;
}
