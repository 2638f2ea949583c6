#include "engine/recognition/proportion_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "engine/core/errors.h"

namespace zor {

namespace {

constexpr char kMagic[8] = {'Z', 'O', 'R', 'P', 'R', 'O', 'P', 0};
constexpr std::uint16_t kVersion = 1;
using Header = std::array<std::uint8_t, kProportionHeaderSize>;
using Record = std::array<std::uint8_t, kProportionRecordSize>;

void Put16(std::uint8_t* p, std::int32_t v) {
  p[0] = std::uint8_t(v & 0xFF);
  p[1] = std::uint8_t((v >> 8) & 0xFF);
}
std::int16_t Get16(const std::uint8_t* p) { return std::int16_t(std::uint16_t(p[0] | (p[1] << 8))); }

Header MakeHeader() {
  Header h{};
  std::memcpy(h.data(), kMagic, sizeof kMagic);
  Put16(h.data() + 8, kVersion);
  Put16(h.data() + 10, kProportionRecordSize);
  Put16(h.data() + 12, kCharCount);
  return h;
}

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Whole reads and writes at an offset; false on failure or end of file.
bool ReadAt(int fd, void* buf, std::size_t n, off_t at) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pread(fd, static_cast<char*>(buf) + done, n - done, at + off_t(done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += std::size_t(r);
  }
  return true;
}
bool WriteAt(int fd, const void* buf, std::size_t n, off_t at) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pwrite(fd, static_cast<const char*>(buf) + done, n - done, at + off_t(done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += std::size_t(r);
  }
  return true;
}

off_t RecordOffset(std::int32_t font) { return off_t(kProportionHeaderSize) + off_t(font) * kProportionRecordSize; }

}  // namespace

std::string ProportionFileName(const TDatabase& db) { return ResolvePath(db.DataDirectory(), kProportionFileName); }

void EncodeProportions(const TFontProportions& p, std::uint8_t* out) {
  Put16(out, p.capHeight);
  for (int c = 0; c < kCharCount; ++c) {
    const TGlyphProportion& g = p.glyphs[std::size_t(c)];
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
  fd_ = OpenRetrying(ProportionFileName(db), O_RDONLY);
  Header h{};
  if (fd_ >= 0 && !(ReadAt(fd_, h.data(), h.size(), 0) && h == MakeHeader())) {
    ::close(fd_);
    fd_ = -1;
  }
}

TProportionReader::~TProportionReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<TFontProportions> TProportionReader::Read(std::int32_t font) const {
  if (fd_ < 0 || font < 0) return std::nullopt;
  Record r{};
  if (!ReadAt(fd_, r.data(), r.size(), RecordOffset(font))) return std::nullopt;
  TFontProportions p = DecodeProportions(r.data());
  if (!p.known()) return std::nullopt;
  return p;
}

void WriteFontProportions(const TDatabase& db, std::int32_t font, const TFontProportions& proportions) {
  const std::string path = ProportionFileName(db);
  if (font < 0) throw ZorError("Cannot write the proportions of font " + std::to_string(font) + " to " + path);
  const int fd = OpenRetrying(path, O_RDWR | O_CREAT, 0644);
  if (fd < 0) throw ZorError("Cannot open " + path + ": " + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  const Header expected = MakeHeader();
  Header h{};
  if (!ReadAt(fd, h.data(), h.size(), 0)) {
    // New, or empty: a file cut short before its header was whole is begun anew.
    if (::lseek(fd, 0, SEEK_END) >= off_t(h.size()) || !WriteAt(fd, expected.data(), expected.size(), 0))
      throw ZorError("Cannot write the header of " + path);
  } else if (h != expected) {
    throw ZorError(path + " is not a proportions file of this program");
  }
  Record r{};
  EncodeProportions(proportions, r.data());
  if (!WriteAt(fd, r.data(), r.size(), RecordOffset(font)))
    throw ZorError("Cannot write the proportions of font " + std::to_string(font) + " to " + path);
}

}  // namespace zor
