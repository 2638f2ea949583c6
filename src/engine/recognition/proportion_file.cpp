/*
 * Keeps one fixed-size record of glyph sizes per font in a file and reads it back by font number.
 * Reader and writer share the expected header and the byte coding, so the reader accepts just the
 * layout the writer begins. On the reading side a failure ends as an unknown font, while the
 * writer throws.
 */
#include "engine/recognition/proportion_file.h"

#include <fcntl.h>

#include <array>
#include <cstring>

#include "engine/core/errors.h"

namespace zor {

namespace {

constexpr char kMagic[8] = {'Z', 'O', 'R', 'P', 'R', 'O', 'P', 0};
constexpr std::uint16_t kVersion = 1;
using Header = std::array<std::uint8_t, kProportionHeaderSize>;
using Record = std::array<std::uint8_t, kProportionRecordSize>;

// Stores the low 16 bits, low byte first, whatever the host's byte order. A negative value
// survives the trip: -2 is written as FE FF, and Get16 turns that back into -2.
void Put16(std::uint8_t* p, std::int32_t v) {
  p[0] = std::uint8_t(v & 0xFF);
  p[1] = std::uint8_t((v >> 8) & 0xFF);
}
std::int16_t Get16(const std::uint8_t* p) { return std::int16_t(std::uint16_t(p[0] | (p[1] << 8))); }

// The zero fill matters: bytes 14 and 15 are not set here, yet callers compare the whole header.
Header MakeHeader() {
  Header h{};
  std::memcpy(h.data(), kMagic, sizeof kMagic);
  Put16(h.data() + 8, kVersion);
  Put16(h.data() + 10, kProportionRecordSize);
  Put16(h.data() + 12, kCharCount);
  return h;
}

// Widened to 64 bits before multiplying, so a large font number cannot overflow. Font 2 starts at
// 16 + 2 * 374 = 764.
std::int64_t RecordOffset(std::int32_t font) {
  return std::int64_t(kProportionHeaderSize) + std::int64_t(font) * kProportionRecordSize;
}

}  // namespace

std::string ProportionFileName(const TDatabase& db) { return ResolvePath(db.DataDirectory(), kProportionFileName); }

void EncodeProportions(const TFontProportions& p, std::uint8_t* out) {
  Put16(out, p.capHeight);
  for (int c = 0; c < kCharCount; ++c) {
    const TGlyphProportion& g = p.glyphs[std::size_t(c)];
    // Character 1 takes bytes 8 to 13, and character 61 ends the record at byte 373.
    Put16(out + 2 + 6 * c, g.width);
    Put16(out + 4 + 6 * c, g.top);
    Put16(out + 6 + 6 * c, g.bottom);
  }
}

TFontProportions DecodeProportions(const std::uint8_t* in) {
  TFontProportions p;
  p.capHeight = Get16(in);
  for (int c = 0; c < kCharCount; ++c)
    p.glyphs[std::size_t(c)] = {Get16(in + 2 + 6 * c), Get16(in + 4 + 6 * c), Get16(in + 6 + 6 * c)};
  return p;
}

TProportionReader::TProportionReader(const TDatabase& db) {
  file_ = FdFile::Open(ProportionFileName(db), O_RDONLY);
  Header h{};
  // Closing on a short or differing header makes HasFile false, and Read then needs no check of
  // its own.
  if (file_.isOpen() && !(file_.readAt(h.data(), h.size(), 0) == h.size() && h == MakeHeader())) file_.close();
}

TProportionReader::~TProportionReader() = default;

std::optional<TFontProportions> TProportionReader::Read(std::int32_t font) const {
  if (!file_.isOpen() || font < 0) return std::nullopt;
  Record r{};
  // A short read covers both a record past the end and one cut off.
  if (file_.readAt(r.data(), r.size(), RecordOffset(font)) != r.size()) return std::nullopt;
  TFontProportions p = DecodeProportions(r.data());
  // Zeros in a gap decode to a cap height of 0 and are turned away here.
  if (!p.known()) return std::nullopt;
  return p;
}

void WriteFontProportions(const TDatabase& db, std::int32_t font, const TFontProportions& proportions) {
  const std::string path = ProportionFileName(db);
  if (font < 0) throw ZorError("Cannot write the proportions of font " + std::to_string(font) + " to " + path);
  // Opened without truncating, so the other fonts' records stay.
  FdFile file = FdFile::Open(path, O_RDWR | O_CREAT, 0644);
  if (!file.isOpen()) throw ZorError("Cannot open " + path + ": " + ErrnoText(file.errorNumber()));
  const Header expected = MakeHeader();
  Header h{};
  if (file.readAt(h.data(), h.size(), 0) != h.size()) {
    // New, or empty: a file cut short before its header was whole is begun anew.
    if (file.size() >= std::int64_t(h.size()))
      throw ZorError("Cannot write the header of " + path + ": it cannot be read");
    if (!file.writeAt(expected.data(), expected.size(), 0))
      throw ZorError("Cannot write the header of " + path + ": " + ErrnoText(file.errorNumber()));
  } else if (h != expected) {
    throw ZorError(path + " is not a proportions file of this program");
  }
  Record r{};
  EncodeProportions(proportions, r.data());
  if (!file.writeAt(r.data(), r.size(), RecordOffset(font)))
    throw ZorError("Cannot write the proportions of font " + std::to_string(font) + " to " + path + ": " +
                   ErrnoText(file.errorNumber()));
}

}  // namespace zor
