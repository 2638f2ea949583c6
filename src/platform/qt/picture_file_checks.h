#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zor {

// Checks of a picture file's bytes made before a decoder sees them: Qt
// decodes a bitmap, GIF or JPEG file that is cut short without an error,
// painting the missing part, and believes any size a header claims.

// Reads an open file by offset (pread) without moving its file position, so
// a decoder reading the same descriptor is not disturbed. Buffered: the
// checks walk a file mostly forwards, a byte at a time.
class FileBytes {
 public:
  FileBytes(int fd, std::uint64_t size);
  std::uint64_t size() const { return size_; }
  // The byte at offset, or -1 past the end or when the read fails.
  int at(std::uint64_t offset);
  // Up to n bytes from offset; fewer at the end of the file.
  std::size_t read(std::uint64_t offset, unsigned char* out, std::size_t n);

 private:
  int fd_;
  std::uint64_t size_;
  std::uint64_t bufferStart_ = 0;
  std::vector<unsigned char> buffer_;
};

// The phrase every check below uses for a file cut short, so a cut file is
// told apart from a damaged one whatever its format.
inline constexpr const char* kEndsBeforePictureData = "the file ends before its picture data";

// A Windows bitmap's header checked against the file's length and what the
// format allows. The reason the file is refused, or an empty text.
// maxSide and maxPixels are the loader's limits.
std::string CheckBmpHeader(FileBytes& file, std::int64_t maxSide, std::int64_t maxPixels);

// The first frame of a GIF file: its image data reaches its end mark within
// the file. The reason, or an empty text (also for what is no GIF, which the
// decoder then refuses itself).
std::string CheckGifComplete(FileBytes& file);

// A JPEG file reaches its end-of-image mark after its last scan. The reason,
// or an empty text.
std::string CheckJpegComplete(FileBytes& file);

// The size a PNG, GIF or PBM/PGM/PPM header claims (format in lower case),
// read here because Qt reports no size at all for a header it finds too
// large. {-1, -1} when the header cannot be read or the format has none here.
std::pair<std::int64_t, std::int64_t> ClaimedSize(FileBytes& file, const std::string& format);

// "the picture is too large (W x H pixels; at most S a side and P in all)".
std::string TooLargeText(std::int64_t width, std::int64_t height, std::int64_t maxSide,
                         std::int64_t maxPixels);

}  // namespace zor
