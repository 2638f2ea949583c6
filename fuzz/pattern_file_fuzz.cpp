#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/database/database.h"
#include "engine/database/pattern_file.h"
#include "fuzz_entries.h"
#include "fuzz_support.h"

using namespace zor;
using namespace zor::fuzz;

namespace {

std::int16_t Int16At(const char* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                                              (static_cast<unsigned char>(p[1]) << 8)));
}

// The cell value of the counts form, computed independently: Black over the
// 16-bit sum, -1 for a zero sum.
float CountsReference(const char* cell) {
  const std::int16_t black = Int16At(cell);
  const std::int16_t white = Int16At(cell + 2);
  const std::int16_t sum = static_cast<std::int16_t>(static_cast<std::uint16_t>(black) + static_cast<std::uint16_t>(white));
  return sum == 0 ? -1.0f : static_cast<float>(black) / static_cast<float>(sum);
}

bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

}  // namespace

// Input: a flags byte (bit 0: also a values-form file, of the length in the
// next two bytes; bit 4: also the database's reader, which is slower), then
// the file bytes. The catalogue claims as many fonts as bits 1-3 say, so
// records beyond a file's end are asked for.
int ZorFuzzPatternFile(const std::uint8_t* data, std::size_t size) {
  InputReader in(data, size);
  const std::uint8_t flags = in.byte();
  const bool withValues = flags & 1;
  const std::size_t valuesLength = withValues ? in.u16() : 0;
  const std::string_view values = in.bytes(valuesLength);
  const std::string_view counts = in.rest();
  const int claimed = (flags >> 1) & 7;

  static const std::string dir = FreshDirectory("patterns");
  static const bool made = std::filesystem::create_directories(dir + "DTA");
  (void)made;
  const std::string countsPath = dir + "DTA/c7";  // "H"
  const std::string valuesPath = dir + "DTA/a7";
  WriteBytes(countsPath, counts);
  const PatternFile c = PatternFile::Open(countsPath, PatternForm::Counts);
  Check(c.recordCount() == counts.size() / kPatternRecordSize, "counts file: not the whole records");
  for (std::size_t n = 0; n <= c.recordCount(); ++n) {
    const TFeatureVector v = c.features(n);
    for (int i = 0; i < 64; ++i) {
      if (n == c.recordCount()) {
        Check(v[i] == -1.0f, "a record beyond the end is not empty");
        continue;
      }
      Check(SameFloat(v[i], CountsReference(counts.data() + n * kPatternRecordSize + 4 * i)),
            "counts cell decoded wrongly");
    }
  }

  // Values-form records decode bit for bit.
  for (std::size_t at = 0; at + kPatternRecordSize <= values.size(); at += kPatternRecordSize) {
    const TFeatureVector v = DecodePatternRecord(reinterpret_cast<const std::uint8_t*>(values.data() + at),
                                                 PatternForm::Values);
    Check(std::memcmp(v.data(), values.data() + at, kPatternRecordSize) == 0, "values cell decoded wrongly");
  }
  if (!(flags & 16)) return 0;
  TDatabase db(dir);
  const int ch = 7;
  WriteBytes(dir + "FONTLIST.IDX", std::string(static_cast<std::size_t>(claimed) * kFontRecordSize, ' '));
  std::filesystem::remove(valuesPath);
  if (withValues) WriteBytes(valuesPath, values);

  // The reader's choice: the values form whenever that file exists.
  const PatternFile chosen = db.OpenPatternFile(ch);
  Check(chosen.form() == (withValues ? PatternForm::Values : PatternForm::Counts), "wrong form chosen");
  const std::string_view file = withValues ? values : counts;
  Check(chosen.recordCount() == file.size() / kPatternRecordSize, "chosen file: not the whole records");
  for (int font = 0; font <= claimed; ++font) {
    const auto p = db.ReadPattern(font, ch);
    const std::size_t at = static_cast<std::size_t>(font) * kPatternRecordSize;
    Check(p.has_value() == (at + kPatternRecordSize <= file.size()), "ReadPattern beyond the file");
    if (!p) continue;
    const TFeatureVector direct =
        DecodePatternRecord(reinterpret_cast<const std::uint8_t*>(file.data() + at), chosen.form());
    for (int i = 0; i < 64; ++i) Check(SameFloat((*p)[i], direct[i]), "ReadPattern and the decoder disagree");
  }
  return 0;
}
