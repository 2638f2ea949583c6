#include "engine/database/pattern_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace zor {

TFeatureVector DecodePatternRecord(const std::uint8_t* record, PatternForm form) {
  return form == PatternForm::Values ? DecodeFeatures(record) : CountsToFeatures(DecodeCounts(record));
}

PatternRecord GapPatternRecord(PatternForm form) {
  if (form == PatternForm::Values) {
    TFeatureVector v;
    v.fill(-1.0f);
    return EncodeFeatures(v);
  }
  return EncodeCounts(TFeatureCounts{});
}

struct PatternFile::Mapping {
  void* base = nullptr;
  std::size_t length = 0;
  ~Mapping() {
    if (base) ::munmap(base, length);
  }
};

PatternFile PatternFile::Open(const std::string& path, PatternForm form) {
  PatternFile f;
  f.form_ = form;
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return f;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return f;
  }
  const auto whole = static_cast<std::size_t>(st.st_size) / kPatternRecordSize * kPatternRecordSize;
  if (whole > 0) {
    void* base = ::mmap(nullptr, whole, PROT_READ, MAP_PRIVATE, fd, 0);
    if (base == MAP_FAILED) {
      ::close(fd);
      return f;
    }
    ::madvise(base, whole, MADV_SEQUENTIAL);
    f.mapping_ = std::make_shared<Mapping>();
    f.mapping_->base = base;
    f.mapping_->length = whole;
    f.data_ = static_cast<const std::uint8_t*>(base);
  }
  ::close(fd);
  f.size_ = whole;
  f.open_ = true;
  return f;
}

PatternFileReader::PatternFileReader(const std::string& path, PatternForm form) : form_(form) {
  // Not blocking keeps a FIFO of that name from holding the open; regular
  // files ignore the flag.
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  fd_ = fd;
  records_ = static_cast<std::size_t>(st.st_size) / kPatternRecordSize;
}

PatternFileReader::~PatternFileReader() { close(); }

PatternFileReader::PatternFileReader(PatternFileReader&& other) noexcept
    : fd_(other.fd_), form_(other.form_), records_(other.records_) {
  other.fd_ = -1;
  other.records_ = 0;
}

PatternFileReader& PatternFileReader::operator=(PatternFileReader&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    form_ = other.form_;
    records_ = other.records_;
    other.fd_ = -1;
    other.records_ = 0;
  }
  return *this;
}

void PatternFileReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::size_t PatternFileReader::readAt(std::uint8_t* out, std::size_t first,
                                      std::size_t records) const {
  if (fd_ < 0 || out == nullptr || first >= records_) return 0;
  records = std::min(records, records_ - first);
  const std::size_t want = records * kPatternRecordSize;
  const std::size_t offset = first * kPatternRecordSize;
  if (offset > static_cast<std::size_t>(std::numeric_limits<off_t>::max()) - want) return 0;
  std::size_t got = 0;
  // pread() may return less than asked for in mid-file; only the end of the
  // file (or an error) stops the filling.
  while (got < want) {
    const ssize_t n = ::pread(fd_, out + got, want - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // The bytes of a partial record read at the end are dropped with it.
  return got / kPatternRecordSize;
}

TFeatureVector PatternFile::features(std::size_t n) const {
  if (n >= recordCount()) return DecodePatternRecord(GapPatternRecord(PatternForm::Counts).data(), PatternForm::Counts);
  return DecodePatternRecord(record(n), form_);
}

}  // namespace zor
