/*
 * Turns one-bit pictures into BMP bytes and back, and stores or loads those bytes as files.
 * Writing encodes the whole file in memory before the atomic replace; reading loads it whole and
 * checks headers, palette and data length before a bitmap is made. Both directions handle eight
 * pixels at a time and must bridge two differences: the bit order within a byte, and the meaning
 * of a bit, which in a file depends on the palette while a set bit in MonoBitmap is ink. Failures
 * are thrown as ZorError.
 */
#include "engine/core/bmp_file.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>

#include "engine/core/atomic_file.h"
#include "engine/core/errors.h"

namespace zor {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kPaletteSize = 8;
// Far beyond any scan; keeps the row arithmetic well inside 64 bits and the
// bitmap's int coordinates.
constexpr std::int64_t kMaxSide = 1 << 20;
// Whole files are read into memory; refuse what no picture of ours needs.
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t(1) << 30;

// Bit order of a byte reversed: BMP rows hold the leftmost pixel in the most
// significant bit, our words in the least significant one.
constexpr std::array<std::uint8_t, 256> MakeReverseTable() {
  std::array<std::uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    int r = 0;
    for (int b = 0; b < 8; ++b)
      if (i & (1 << b)) r |= 1 << (7 - b);
    t[std::size_t(i)] = static_cast<std::uint8_t>(r);
  }
  return t;
}
// Built at compile time; pixel 0 alone, 0x01, becomes 0x80, and 0x03 becomes 0xC0.
constexpr std::array<std::uint8_t, 256> kReverse = MakeReverseTable();

// Little-endian, written byte by byte, so the host's byte order does not matter; out must already
// be long enough.
void Put16(std::string& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The step through uint8_t keeps a byte such as 0xFF from being sign-extended where char is
// signed. There is no bounds check: callers test the size first.
std::uint32_t Get16(std::string_view b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}
std::uint32_t Get32(std::string_view b, std::size_t at) {
  return Get16(b, at) | Get16(b, at + 2) << 16;
}

// Bits rounded up to whole 32-bit units: width 32 gives 4 bytes, width 33 gives (64 / 32) * 4 = 8.
std::int64_t RowBytes(std::int64_t width) { return ((width + 31) / 32) * 4; }

[[noreturn]] void Damaged(const std::string& where, const std::string& why) {
  throw ZorError(where + ": not a readable 1-bit bitmap (" + why + ")");
}

}  // namespace

std::string EncodeMonoBmp(const MonoBitmap& bitmap) {
  if (bitmap.empty()) throw ZorError("An empty picture cannot be saved as a bitmap file");
  const int w = bitmap.width();
  const int h = bitmap.height();
  const std::int64_t rowBytes = RowBytes(w);
  const std::int64_t imageBytes = rowBytes * h;
  const std::int64_t offset = kFileHeaderSize + kInfoHeaderSize + kPaletteSize;
  if (offset + imageBytes > std::numeric_limits<std::uint32_t>::max())
    throw ZorError("The picture is too large for a bitmap file");

  std::string out(std::size_t(offset + imageBytes), '\0');
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, std::uint32_t(offset + imageBytes));
  Put32(out, 10, std::uint32_t(offset));
  Put32(out, 14, kInfoHeaderSize);
  Put32(out, 18, std::uint32_t(w));
  Put32(out, 22, std::uint32_t(h));  // positive: bottom-up
  Put16(out, 26, 1);                 // planes
  Put16(out, 28, 1);                 // bits per pixel
  Put32(out, 30, 0);                 // uncompressed
  Put32(out, 34, std::uint32_t(imageBytes));
  Put32(out, 46, 2);                 // colours used
  // Palette: entry 0 black (already zero), entry 1 white.
  out[58] = out[59] = out[60] = static_cast<char>(0xFF);

  const int fullBytes = w / 8;
  const int restBits = w % 8;
  for (int y = 0; y < h; ++y) {
    const MonoBitmap::Word* src = bitmap.row(y);
    // Rows are stored bottom-up: y = 0 lands in the last row of the file, y = h - 1 right after
    // the palette.
    char* dst = out.data() + offset + std::int64_t(h - 1 - y) * rowBytes;
    for (int i = 0; i < fullBytes; ++i) {
      const int x = i * 8;
      const auto ink = std::uint8_t(src[x >> 6] >> (x & 63));
      // Reversed for the bit order, inverted because palette entry 0 is black: a lone leftmost ink
      // pixel is 0x01, reversed 0x80, stored as 0x7F.
      dst[i] = static_cast<char>(~kReverse[ink]);
    }
    if (restBits) {
      const int x = fullBytes * 8;
      const auto ink = std::uint8_t(src[x >> 6] >> (x & 63));  // padding bits are white
      dst[fullBytes] = static_cast<char>(~kReverse[ink]);
    }
  }
  return out;
}

MonoBitmap DecodeMonoBmp(std::string_view b, const std::string& where) {
  const std::size_t size = b.size();
  // Eighteen bytes reach through the header size field at 14, so both reads below stay inside.
  if (size < kFileHeaderSize + 4 || b[0] != 'B' || b[1] != 'M') Damaged(where, "no bitmap file header");
  const std::uint32_t dataOffset = Get32(b, 10);
  const std::uint32_t headerSize = Get32(b, 14);

  std::int64_t width = 0, height = 0;
  std::uint32_t planes = 0, bits = 0, compression = 0, coloursUsed = 0;
  std::size_t entrySize = 4;
  if (headerSize == kCoreHeaderSize) {
    if (size < kFileHeaderSize + kCoreHeaderSize) Damaged(where, "header cut short");
    width = Get16(b, 18);
    height = Get16(b, 20);
    planes = Get16(b, 22);
    bits = Get16(b, 24);
    entrySize = 3;
  } else if (headerSize >= kInfoHeaderSize) {
    // With size at least 18 here the subtraction cannot wrap, and a header of 40 bytes or more
    // covers each field read below, the last ending at byte 50.
    if (headerSize > size - kFileHeaderSize) Damaged(where, "header cut short");
    width = std::int32_t(Get32(b, 18));
    // Read as signed: a negative height marks top-down rows. It is held in 64 bits, so even the
    // lowest 32-bit value can be negated below.
    height = std::int32_t(Get32(b, 22));
    planes = Get16(b, 26);
    bits = Get16(b, 28);
    compression = Get32(b, 30);
    coloursUsed = Get32(b, 46);
  } else {
    Damaged(where, "unknown header size " + std::to_string(headerSize));
  }
  if (bits != 1) Damaged(where, std::to_string(bits) + " bits per pixel");
  if (planes != 1) Damaged(where, std::to_string(planes) + " colour planes");
  if (compression != 0) Damaged(where, "compressed");
  const bool bottomUp = height > 0;
  if (height < 0) height = -height;
  if (width <= 0 || height == 0) Damaged(where, "no pixels");
  if (width > kMaxSide || height > kMaxSide) Damaged(where, "size out of range");

  // Only the first two palette entries can be addressed by a 1-bit index.
  const std::size_t paletteAt = kFileHeaderSize + headerSize;
  // A count of 0 stands for the full palette of two. With a count of 1, index 1 has no colour and
  // stays non-ink.
  const std::size_t entries = (coloursUsed == 0 || coloursUsed >= 2) ? 2 : coloursUsed;
  if (paletteAt + entries * entrySize > size) Damaged(where, "palette cut short");
  std::array<bool, 2> black{false, false};
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t at = paletteAt + i * entrySize;
    black[i] = b[at] == 0 && b[at + 1] == 0 && b[at + 2] == 0;
  }

  const std::size_t pixelsAt = dataOffset == 0 ? paletteAt + entries * entrySize : dataOffset;
  if (pixelsAt < paletteAt) Damaged(where, "pixel data overlaps the header");
  const std::int64_t rowBytes = RowBytes(width);
  // Dividing the bytes present avoids a large product: width 10 and height 5 need 5 rows of 4
  // bytes, and 19 bytes give 19 / 4 = 4 rows, too few.
  if (pixelsAt > size || std::int64_t(size - pixelsAt) / rowBytes < height)
    Damaged(where, "pixel data cut short");

  // Per byte of the file, the ink bits in our order.
  std::array<std::uint8_t, 256> ink{};
  for (int v = 0; v < 256; ++v) {
    int m = 0;
    for (int k = 0; k < 8; ++k) {
      const int bit = (v >> (7 - k)) & 1;
      // With entry 0 black and entry 1 white, 0x7F has only its top bit clear, which sets bit 0:
      // the leftmost pixel is ink.
      if (black[std::size_t(bit)]) m |= 1 << k;
    }
    ink[std::size_t(v)] = static_cast<std::uint8_t>(m);
  }

  const int w = int(width), h = int(height);
  MonoBitmap out(w, h);
  const int fullBytes = w / 8;
  const int restBits = w % 8;
  for (int r = 0; r < h; ++r) {
    const auto* src = reinterpret_cast<const std::uint8_t*>(b.data() + pixelsAt + std::int64_t(r) * rowBytes);
    MonoBitmap::Word* dst = out.row(bottomUp ? h - 1 - r : r);
    for (int i = 0; i < fullBytes; ++i) {
      const int x = i * 8;
      dst[x >> 6] |= MonoBitmap::Word(ink[src[i]]) << (x & 63);
    }
    if (restBits) {
      const int x = fullBytes * 8;
      // Padding bits in the file may hold anything, so they are masked off: 3 left-over pixels
      // keep 0x07. Otherwise ink could land beyond the width.
      const auto keep = std::uint8_t((1u << restBits) - 1);
      dst[x >> 6] |= MonoBitmap::Word(ink[src[fullBytes]] & keep) << (x & 63);
    }
  }
  return out;
}

void WriteMonoBmp(const std::filesystem::path& path, const MonoBitmap& bitmap, bool flush) {
  const std::string bytes = EncodeMonoBmp(bitmap);
  const FileResult written = WriteFileAtomically(path, bytes, flush);
  if (!written) throw ZorError("Cannot write the picture " + written.error());
}

MonoBitmap ReadMonoBmp(const std::filesystem::path& path) {
  std::error_code ec;
  const auto fileSize = std::filesystem::file_size(path, ec);
  if (ec) throw ZorError("Cannot read the picture " + path.string());
  if (fileSize > kMaxFileBytes) throw ZorError(path.string() + ": the picture file is too large");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ZorError("Cannot read the picture " + path.string());
  std::string bytes(static_cast<std::size_t>(fileSize), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that shrank after its size was taken comes up short here and is not decoded.
  if (in.gcount() != static_cast<std::streamsize>(bytes.size()))
    throw ZorError("Cannot read the picture " + path.string());
  return DecodeMonoBmp(bytes, path.string());
}

}  // namespace zor
