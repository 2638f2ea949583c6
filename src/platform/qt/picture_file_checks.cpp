#include "platform/qt/picture_file_checks.h"
#include "engine/core/fd_file.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>

namespace zor {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

std::uint32_t U32At(const unsigned char* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
std::uint16_t U16At(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

std::string EndsBefore(const std::string& what) {
  return std::string(kEndsBeforePictureData) + " is complete (" + what + ")";
}

// Walks a chain of GIF sub-blocks from offset; the offset after its
// terminator, or 0 when the file ends first.
std::uint64_t SkipSubBlocks(FileBytes& file, std::uint64_t at) {
  for (;;) {
    const int n = file.at(at);
    if (n < 0) return 0;
    ++at;
    if (n == 0) return at;
    at += std::uint64_t(n);
    if (at > file.size()) return 0;
  }
}

}  // namespace

FileBytes::FileBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

int FileBytes::at(std::uint64_t offset) {
  if (offset >= size_) return -1;
  if (offset < bufferStart_ || offset >= bufferStart_ + buffer_.size()) {
    buffer_.resize(kBufferSize);
    const std::size_t got = read(offset, buffer_.data(), buffer_.size());
    buffer_.resize(got);
    bufferStart_ = offset;
    if (got == 0) return -1;
  }
  return buffer_[std::size_t(offset - bufferStart_)];
}

std::size_t FileBytes::read(std::uint64_t offset, unsigned char* out, std::size_t n) {
  return ReadFullyAt(fd_, out, n, std::int64_t(offset));
}

std::string TooLargeText(std::int64_t width, std::int64_t height, std::int64_t maxSide,
                         std::int64_t maxPixels) {
  return "the picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
         " pixels; at most " + std::to_string(maxSide) + " a side and " + std::to_string(maxPixels) +
         " in all)";
}

// Qt decodes what a bitmap file holds and fills a short file's missing rows
// with nothing, without an error.
std::string CheckBmpHeader(FileBytes& file, std::int64_t maxSide, std::int64_t maxPixels) {
  const std::uint64_t fileSize = file.size();
  unsigned char h[14 + 124] = {};
  const std::size_t got = file.read(0, h, sizeof h);
  auto truncated = [&](std::uint64_t needed) {
    return "the file is truncated: its header needs " + std::to_string(needed) + " bytes, the file has " +
           std::to_string(fileSize);
  };
  if (got < 18) return truncated(18);
  const std::uint32_t offBits = U32At(h + 10);
  const std::uint32_t headerSize = U32At(h + 14);
  std::int64_t width = 0, height = 0;
  int bpp = 0;
  std::uint32_t compression = 0, colours = 0, imageSize = 0;
  std::uint64_t paletteEntry = 4;
  if (headerSize == 12) {
    if (got < 26) return truncated(26);
    width = U16At(h + 18);
    height = U16At(h + 20);
    bpp = U16At(h + 24);
    paletteEntry = 3;
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 64 ||
             headerSize == 108 || headerSize == 124) {
    if (got < 14 + headerSize) return truncated(14 + headerSize);
    width = static_cast<std::int32_t>(U32At(h + 18));
    height = static_cast<std::int32_t>(U32At(h + 22));
    bpp = U16At(h + 28);
    compression = U32At(h + 30);
    imageSize = U32At(h + 34);
    colours = U32At(h + 46);
  } else {
    return "unknown bitmap header (size " + std::to_string(headerSize) + ")";
  }
  if (width <= 0) return "the width " + std::to_string(width) + " is not positive";
  if (height == 0 || height == std::numeric_limits<std::int32_t>::min())
    return "the height " + std::to_string(height) + " is not valid";
  // A negative height means rows from the top, which only uncompressed
  // pictures may have.
  if (height < 0 && compression != 0 && compression != 3)
    return "the height " + std::to_string(height) + " is negative in a compressed picture";
  const std::int64_t rows = height < 0 ? -height : height;
  if (width > maxSide || rows > maxSide || width * rows > maxPixels)
    return TooLargeText(width, rows, maxSide, maxPixels);
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return "the bit depth " + std::to_string(bpp) + " is not one of 1, 4, 8, 16, 24, 32";
  const bool compressionFits = compression == 0 || (compression == 1 && bpp == 8) ||
                               (compression == 2 && bpp == 4) ||
                               (compression == 3 && (bpp == 16 || bpp == 32));
  if (!compressionFits)
    return "the compression " + std::to_string(compression) + " does not fit a bit depth of " +
           std::to_string(bpp);
  if (bpp <= 8 && colours > (1u << bpp))
    return "the palette has " + std::to_string(colours) + " colours, more than a " + std::to_string(bpp) +
           "-bit picture can use (" + std::to_string(1u << bpp) + ")";
  std::uint64_t paletteAt = 14 + headerSize;
  if (headerSize == 40 && compression == 3) paletteAt += 12;  // the three colour masks
  const std::uint64_t paletteCount = colours ? colours : (bpp <= 8 ? (1u << bpp) : 0);
  const std::uint64_t paletteEnd = paletteAt + paletteCount * paletteEntry;
  if (paletteEnd > fileSize) return truncated(paletteEnd);
  if (offBits < paletteAt) return "the pixel data at offset " + std::to_string(offBits) + " overlaps the header";
  std::uint64_t pixelBytes = 0;
  if (compression == 0 || compression == 3)
    pixelBytes = ((static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bpp) + 31) / 32) * 4 *
                 static_cast<std::uint64_t>(rows);
  else
    pixelBytes = imageSize ? imageSize : 2;  // compressed: what the header says, else an end mark
  if (std::uint64_t(offBits) + pixelBytes > fileSize) return truncated(std::uint64_t(offBits) + pixelBytes);
  return {};
}

// Header, screen descriptor and its colour table, then extension blocks up
// to the first image: its descriptor, colour table, code size and data
// sub-blocks up to their terminator. Frames after the first are not read.
std::string CheckGifComplete(FileBytes& file) {
  unsigned char h[13] = {};
  if (file.read(0, h, sizeof h) < sizeof h) return EndsBefore("the header is cut");
  if (std::memcmp(h, "GIF", 3) != 0) return {};
  std::uint64_t at = 13;
  if (h[10] & 0x80) at += 3u << ((h[10] & 7) + 1);
  for (;;) {
    const int block = file.at(at);
    if (block < 0) return EndsBefore("no image follows its header");
    ++at;
    if (block == 0x21) {  // extension: a label, then sub-blocks
      at = SkipSubBlocks(file, at + 1);
      if (at == 0) return EndsBefore("an extension block is cut");
    } else if (block == 0x2C) {
      unsigned char d[9] = {};
      if (file.read(at, d, sizeof d) < sizeof d) return EndsBefore("the image descriptor is cut");
      at += sizeof d;
      if (d[8] & 0x80) at += 3u << ((d[8] & 7) + 1);
      if (file.at(at) < 0) return EndsBefore("the image data is missing");
      if (SkipSubBlocks(file, at + 1) == 0) return EndsBefore("the image data is cut");
      return {};
    } else {
      return {};  // no block of the format: the decoder says what is wrong
    }
  }
}

// Marker segments carry their length; a scan's entropy-coded data runs to
// the next marker that is neither a stuffed 0xFF nor a restart mark.
std::string CheckJpegComplete(FileBytes& file) {
  if (file.at(0) != 0xFF || file.at(1) != 0xD8) return {};
  std::uint64_t at = 2;
  for (;;) {
    // Bytes before a marker are tolerated by decoders; look for the next one.
    while (file.at(at) >= 0 && file.at(at) != 0xFF) ++at;
    while (file.at(at) == 0xFF) ++at;
    const int marker = file.at(at);
    if (marker < 0) return EndsBefore("the end-of-image mark is missing");
    ++at;
    if (marker == 0xD9) return {};
    if ((marker >= 0xD0 && marker <= 0xD8) || marker == 0x01) continue;  // no length
    const int hi = file.at(at), lo = file.at(at + 1);
    if (hi < 0 || lo < 0) return EndsBefore("a segment header is cut");
    const std::uint64_t length = std::uint64_t(hi) << 8 | std::uint64_t(lo);
    if (at + length > file.size()) return EndsBefore("a segment is cut");
    at += length;
    if (marker != 0xDA) continue;
    for (;;) {
      const int b = file.at(at);
      if (b < 0) return EndsBefore("the scan data is cut");
      if (b != 0xFF) {
        ++at;
        continue;
      }
      const int next = file.at(at + 1);
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
        at += 2;
        continue;
      }
      if (next == 0xFF) {
        ++at;
        continue;
      }
      break;  // a marker (or the end of the file, found above)
    }
  }
}

std::pair<std::int64_t, std::int64_t> ClaimedSize(FileBytes& file, const std::string& format) {
  unsigned char h[512] = {};
  const std::size_t got = file.read(0, h, sizeof h);
  if (format == "png" && got >= 24)
    return {(std::int64_t(h[16]) << 24) | (h[17] << 16) | (h[18] << 8) | h[19],
            (std::int64_t(h[20]) << 24) | (h[21] << 16) | (h[22] << 8) | h[23]};
  if (format == "gif" && got >= 10) return {U16At(h + 6), U16At(h + 8)};
  if ((format == "pbm" || format == "pgm" || format == "ppm") && got >= 2) {
    // "P4", then blanks and comments, then width and height in decimal.
    std::size_t i = 2;
    std::int64_t dims[2] = {-1, -1};
    for (auto& d : dims) {
      while (i < got && (std::isspace(h[i]) || h[i] == '#')) {
        if (h[i] == '#')
          while (i < got && h[i] != '\n') ++i;
        else
          ++i;
      }
      if (i >= got || !std::isdigit(h[i])) return {-1, -1};
      d = 0;
      while (i < got && std::isdigit(h[i]) && d < (std::int64_t(1) << 40)) d = d * 10 + (h[i++] - '0');
    }
    return {dims[0], dims[1]};
  }
  return {-1, -1};
}

}  // namespace zor
