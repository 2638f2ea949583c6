/*
 * Gives access to pattern files, runs of 256-byte records numbered from 0, in two ways.
 * PatternFile maps the file and hands out pointers into it, while PatternFileReader copies ranges
 * of records into the caller's buffer. Both round the size down to whole records and stay closed
 * when the path is missing or no regular file. DecodePatternRecord brings either stored form to
 * ink fractions.
 */
#include "engine/database/pattern_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include "engine/core/fd_file.h"

namespace zor {

TFeatureVector DecodePatternRecord(const std::uint8_t* record, PatternForm form) {
  return form == PatternForm::Values ? DecodeFeatures(record) : CountsToFeatures(DecodeCounts(record));
}

// The gap depends on the form: all-zero bytes decode to -1.0 as counts, but to 0.0 as values, so
// the values form has to store -1.0 in each cell.
PatternRecord GapPatternRecord(PatternForm form) {
  if (form == PatternForm::Values) {
    TFeatureVector v;
    v.fill(-1.0f);
    return EncodeFeatures(v);
  }
  return EncodeCounts(TFeatureCounts{});
}

// Copies of a PatternFile share one Mapping, and the last to go unmaps it. Pointers from data()
// and record() are valid only while such a copy lives; the descriptor may be closed earlier.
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
  // Not blocking keeps a FIFO of that name from holding the open.
  const FdFile file = FdFile::Open(path, O_RDONLY | O_NONBLOCK);
  if (!file.isOpen() || file.type() != S_IFREG) return f;
  // A file of 1000 bytes gives 768, three whole records.
  const auto whole = static_cast<std::size_t>(file.size()) / kPatternRecordSize * kPatternRecordSize;
  // mmap refuses a length of 0, so a file without a whole record opens with no mapping: isOpen()
  // is true and data() is null.
  if (whole > 0) {
    void* base = ::mmap(nullptr, whole, PROT_READ, MAP_PRIVATE, file.get(), 0);
    if (base == MAP_FAILED) return f;
    ::madvise(base, whole, MADV_SEQUENTIAL);
    f.mapping_ = std::make_shared<Mapping>();
    f.mapping_->base = base;
    f.mapping_->length = whole;
    f.data_ = static_cast<const std::uint8_t*>(base);
  }
  f.size_ = whole;
  f.open_ = true;
  return f;
}

PatternFileReader::PatternFileReader(const std::string& path, PatternForm form) : form_(form) {
  // Not blocking keeps a FIFO of that name from holding the open; regular
  // files ignore the flag.
  FdFile file = FdFile::Open(path, O_RDONLY | O_NONBLOCK);
  if (!file.isOpen() || file.type() != S_IFREG) return;
  ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  records_ = static_cast<std::size_t>(file.size()) / kPatternRecordSize;
  file_ = std::move(file);
}

// The count is taken out of other, since a plain copy would leave the moved-from reader claiming
// records it has no file for.
PatternFileReader::PatternFileReader(PatternFileReader&& other) noexcept
    : file_(std::move(other.file_)), form_(other.form_), records_(std::exchange(other.records_, 0)) {}

PatternFileReader& PatternFileReader::operator=(PatternFileReader&& other) noexcept {
  if (this != &other) {
    file_ = std::move(other.file_);
    form_ = other.form_;
    records_ = std::exchange(other.records_, 0);
  }
  return *this;
}

std::size_t PatternFileReader::readAt(std::uint8_t* out, std::size_t first,
                                      std::size_t records) const {
  // Testing first against records_ keeps the subtraction below from wrapping. With 10 records,
  // asking for 5 from number 8 reads 2.
  if (!file_.isOpen() || out == nullptr || first >= records_) return 0;
  records = std::min(records, records_ - first);
  const std::size_t want = records * kPatternRecordSize;
  const std::size_t offset = first * kPatternRecordSize;
  // The end of the range must fit off_t, since the offset is passed on as a signed number.
  if (offset > static_cast<std::size_t>(std::numeric_limits<off_t>::max()) - want) return 0;
  // Only the end of the file (or an error) stops the filling.
  const std::size_t got = file_.readAt(out, want, static_cast<std::int64_t>(offset));
  // The bytes of a partial record read at the end are dropped with it.
  return got / kPatternRecordSize;
}

TFeatureVector PatternFile::features(std::size_t n) const {
  // The gap is built and decoded as counts whatever form_ is, as both forms give the same 64
  // values of -1.0. The test also covers a view with no data, where record(n) must not be read.
  if (n >= recordCount()) return DecodePatternRecord(GapPatternRecord(PatternForm::Counts).data(), PatternForm::Counts);
  return DecodePatternRecord(record(n), form_);
}

}  // namespace zor
