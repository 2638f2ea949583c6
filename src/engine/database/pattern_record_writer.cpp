#include "engine/database/pattern_record_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/ascii.h"
#include "engine/core/atomic_file.h"
#include "engine/database/database.h"
#include "engine/database/database_file.h"
#include "engine/database/database_layout.h"

namespace zor {

namespace {

std::string PatternLeafName(int ch, PatternForm form) { return PatternFormLetter(form) + std::to_string(ch); }

}  // namespace

bool WritePatternRecordsAt(FdFile& file, const std::uint8_t* bytes, std::size_t n, std::int32_t font,
                           PatternForm form, std::string* why) {
  const std::int64_t size = file.size();
  if (size < 0) {
    if (why) *why = file.Describe("cannot read the size");
    return false;
  }
  const std::int64_t target = static_cast<std::int64_t>(font) * kPatternRecordSize;
  std::int64_t at = size / kPatternRecordSize * kPatternRecordSize;

  // Fill the gap up to the record, a block of filler records at a time.
  const PatternRecord filler = GapPatternRecord(form);
  std::vector<std::uint8_t> block;
  bool ok = true;
  while (ok && at < target) {
    const std::int64_t k = std::min<std::int64_t>((target - at) / kPatternRecordSize, 4096);
    if (block.size() < static_cast<std::size_t>(k) * kPatternRecordSize)
      for (std::int64_t i = static_cast<std::int64_t>(block.size()) / kPatternRecordSize; i < k; ++i)
        block.insert(block.end(), filler.begin(), filler.end());
    ok = file.writeAt(block.data(), static_cast<std::size_t>(k) * kPatternRecordSize, at);
    at += k * kPatternRecordSize;
  }
  ok = ok && file.writeAt(bytes, n * kPatternRecordSize, target);
  if (ok) return true;
  if (why) *why = file.error();
  // Leave the file as it was rather than half extended.
  if (target >= size) file.truncate(size);
  return false;
}

TPatternRecordWriter::TPatternRecordWriter(const TDatabase& db, PatternForm form)
    : dataDir_(db.DataDirectory()), form_(form) {}

TPatternRecordWriter::~TPatternRecordWriter() = default;

// Resolves the folder and the spellings of the files in it once: the exact
// name when present, else the byte-wise smallest name equal to it without
// regard to ASCII case, as ResolvePath finds them.
bool TPatternRecordWriter::prepare() {
  if (listed_) return folderFd_.isOpen();
  listed_ = true;
  folder_ = ResolvePath(dataDir_, kPatternFolderName);
  // The pattern folder of a database made by hand may be missing.
  if (::mkdir(folder_.c_str(), 0755) == 0) SyncDirectory(FolderOrCurrent(dataDir_));
  // A linked pattern folder would lead the writes out of the database.
  FdFile folder = FdFile::Open(folder_, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (!folder.isOpen()) {
    const std::string link = SymbolicLinkRefusal(folder_);
    error_ = link.empty() ? folder.error() : link;
    return false;
  }
  const int listFd = ::dup(folder.get());
  DIR* d = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (!d) {
    error_ = folder_ + ": cannot list: " + ErrnoText(errno);
    if (listFd >= 0) ::close(listFd);
    return false;
  }
  folderFd_ = std::move(folder);
  const char lower = PatternFormLetter(form_);
  while (const dirent* e = ::readdir(d)) {
    const char* n = e->d_name;
    if (AsciiLower(n[0]) != lower || n[1] < '0' || n[1] > '9') continue;
    int ch = 0;
    std::size_t i = 1;
    for (; n[i] >= '0' && n[i] <= '9' && i < 4; ++i) ch = ch * 10 + (n[i] - '0');
    if (n[i] != '\0' || ch >= kCharCount) continue;
    const std::string exact = PatternLeafName(ch, form_);
    std::string& best = names_[std::size_t(ch)];
    if (exact != n && !EqualsIgnoringAsciiCase(n, exact)) continue;  // leading zeros
    if (best == exact) continue;
    if (exact == n || best.empty() || best > n) best = n;
  }
  ::closedir(d);
  return true;
}

std::string TPatternRecordWriter::FileName(int ch) {
  if (ch < 0 || ch >= kCharCount) return {};
  prepare();
  const std::string& name = names_[std::size_t(ch)];
  return folder_ + "/" + (name.empty() ? PatternLeafName(ch, form_) : name);
}

FdFile* TPatternRecordWriter::file(int ch, bool& created) {
  FdFile& f = files_[std::size_t(ch)];
  if (f.isOpen()) return &f;
  std::string& name = names_[std::size_t(ch)];
  created = name.empty();
  if (created) name = PatternLeafName(ch, form_);
  // A directory of a pattern file's name is never taken for that file.
  f = OpenDatabaseFileForWritingAt(folderFd_.get(), name, folder_ + "/" + name, true);
  if (!f.isOpen()) {
    error_ = f.error();
    return nullptr;
  }
  return &f;
}

int TPatternRecordWriter::Write(const std::array<PatternRecord, kCharCount>& records, std::int32_t font) {
  return WriteRun({records}, font);
}

int TPatternRecordWriter::WriteRun(const std::vector<std::array<PatternRecord, kCharCount>>& fonts,
                                   std::int32_t first) {
  error_.clear();
  if (fonts.empty()) return kCharCount;
  if (first < 0) {
    error_ = "font number " + std::to_string(first) + " is negative";
    return 0;
  }
  if (!prepare()) return 0;
  bool anyCreated = false;
  std::vector<std::uint8_t> run(fonts.size() * kPatternRecordSize);
  int ch = 0;
  for (; ch < kCharCount; ++ch) {
    bool created = false;
    FdFile* f = file(ch, created);
    anyCreated = anyCreated || created;
    if (!f) break;
    for (std::size_t i = 0; i < fonts.size(); ++i)
      std::memcpy(run.data() + i * kPatternRecordSize, fonts[i][std::size_t(ch)].data(), kPatternRecordSize);
    if (!WritePatternRecordsAt(*f, run.data(), fonts.size(), first, form_, &error_)) break;
  }
  // New files' names reach the disk with the folder.
  if (anyCreated) folderFd_.sync();
  return ch;
}

}  // namespace zor
