#include "engine/database/database.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

#include "engine/app/text_table.h"
#include "engine/core/atomic_file.h"
#include "engine/core/errors.h"
#include "engine/core/char_index.h"

namespace zor {

namespace {

constexpr const char* kCatalogue = "FONTLIST.IDX";
constexpr const char* kSortedCatalogue = "FONTLIST.ALL";
constexpr const char* kPatternDir = "DTA";
constexpr const char* kPictureDir = "PICT";
constexpr const char* kTextDir = "TEXT";
constexpr int kLanguageText = 1000;
constexpr std::size_t kCodeSize = 3;
constexpr std::size_t kNameSize = 49;

// Closes on scope exit; the database keeps no file open between calls.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

int OpenPath(const std::string& path, int flags, mode_t mode = 0644) {
  if (path.empty()) return -1;
  int fd;
  do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st {};
  // A directory of a database file's name is not that file.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::int64_t FileSize(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

// Bytes read at offset, fewer only at the end of the file or on an error.
std::size_t ReadAt(int fd, void* buf, std::size_t n, std::int64_t offset) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pread(fd, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<std::size_t>(r);
  }
  return done;
}

bool WriteAt(int fd, const void* buf, std::size_t n, std::int64_t offset) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pwrite(fd, static_cast<const char*>(buf) + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<std::size_t>(r);
  }
  return true;
}

std::int32_t WholeRecords(std::int64_t size, std::int64_t recordSize) {
  if (size <= 0) return 0;
  return static_cast<std::int32_t>(std::min<std::int64_t>(size / recordSize, std::numeric_limits<std::int32_t>::max()));
}

char FoldLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringAsciiCase(const char* a, const std::string& b) {
  std::size_t i = 0;
  for (; a[i] != '\0' && i < b.size(); ++i)
    if (FoldLower(a[i]) != FoldLower(b[i])) return false;
  return a[i] == '\0' && i == b.size();
}

// The spelling on disk of `name` in directory `dir` (which ends in "/" or is
// empty for the current directory): the exact name when present, else the
// byte-wise smallest name equal to it without regard to ASCII case, else none.
std::optional<std::string> FindEntry(const std::string& dir, const std::string& name) {
  struct stat st {};
  if (::lstat((dir + name).c_str(), &st) == 0) return name;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = ::readdir(d)) {
    if (SameIgnoringAsciiCase(e->d_name, name) && (!best || *best > e->d_name)) best = e->d_name;
  }
  ::closedir(d);
  return best;
}

std::string TrimTrailingBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A code or picture name taken from a catalogue or table becomes a folder or
// file name: it must stay one component inside the data directory.
std::optional<std::string> SafeComponent(const std::string& raw) {
  const std::string name = TrimTrailingBlanks(raw);
  std::size_t first = 0;
  while (first < name.size() && name[first] == ' ') ++first;
  const std::string bare = name.substr(first);
  if (bare.empty() || bare == "." || bare == "..") return std::nullopt;
  if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return std::nullopt;
  return name;
}

std::string PadCode(const std::string& code) {
  std::string c = code.substr(0, std::min(code.size(), kCodeSize));
  c.resize(kCodeSize, ' ');
  return c;
}

// The sort key of a raw record, the same as SortKey of its decoded entry.
std::string RecordSortKey(const std::uint8_t* r) {
  std::string key(reinterpret_cast<const char*>(r), kNameSize);
  key += StyleSortLetter(static_cast<char>(r[49]));
  key.append(reinterpret_cast<const char*>(r + 50), kCodeSize);
  return key;
}

std::string RecordLabel(const std::string& path, std::int64_t n) { return path + " record " + std::to_string(n); }

TFontEntry ReadRecordOf(const std::string& path, std::int32_t n) {
  if (n < 0) return EmptyFontEntry();
  Fd fd(OpenPath(path, O_RDONLY));
  if (!fd.ok()) return EmptyFontEntry();
  FontRecord r;
  if (ReadAt(fd.get(), r.data(), r.size(), static_cast<std::int64_t>(n) * kFontRecordSize) != r.size())
    return EmptyFontEntry();
  return DecodeFontRecord(r.data(), RecordLabel(path, n));
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string ResolvePath(const std::string& dir, const std::string& relative) {
  std::string result = dir;
  if (!result.empty() && result.back() != '/') result += '/';
  bool present = true;  // once a component is missing, nothing below it exists
  std::size_t pos = 0;
  while (pos <= relative.size()) {
    std::size_t end = relative.find('/', pos);
    if (end == std::string::npos) end = relative.size();
    const std::string part = relative.substr(pos, end - pos);
    if (part.empty() || part == "." || part == "..") {
      result += part;
    } else if (present) {
      const auto found = FindEntry(result, part);
      present = found.has_value();
      result += found ? *found : part;
    } else {
      result += part;
    }
    if (end == relative.size()) break;
    result += '/';
    pos = end + 1;
  }
  return result;
}

std::string FirstValuesFormPatternFile(const TDatabase& db) {
  for (int ch = 0; ch < kCharCount; ++ch) {
    const std::string values = db.PatternFileName(IndexChar(ch), 1);
    if (FileExists(values)) return values;
  }
  return {};
}

void RequireCountsFormPatterns(const TDatabase& db) {
  const std::string values = FirstValuesFormPatternFile(db);
  if (!values.empty())
    throw ZorError("The pattern file " + values +
                   " is in the values form, which is read in place of the counts form that new patterns are "
                   "written in; fonts added to this database would not be found");
}

// ---------------------------------------------------------------------------

void TDatabase::SetDataDirectory(const std::string& path) {
  dir_ = path;
  if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
}

std::string TDatabase::CatalogueFileName() const { return ResolvePath(dir_, kCatalogue); }
std::string TDatabase::SortedCatalogueFileName() const { return ResolvePath(dir_, kSortedCatalogue); }

std::int32_t TDatabase::SortedRecordCount() const {
  Fd fd(OpenPath(SortedCatalogueFileName(), O_RDONLY));
  return fd.ok() ? WholeRecords(FileSize(fd.get()), kFontRecordSize) : -1;
}

std::int32_t TDatabase::FontCount() const {
  Fd fd(OpenPath(CatalogueFileName(), O_RDONLY));
  return fd.ok() ? WholeRecords(FileSize(fd.get()), kFontRecordSize) : 0;
}

TFontEntry TDatabase::ReadFontEntry(std::int32_t n) const { return ReadRecordOf(CatalogueFileName(), n); }
TFontEntry TDatabase::ReadSortedEntry(std::int32_t n) const { return ReadRecordOf(SortedCatalogueFileName(), n); }

namespace {

// A record holds 49 bytes of name and 3 of code (blank-padded); an entry is
// brought to that form so a font found once is found again, not appended twice.
TFontEntry StoredForm(TFontEntry entry) {
  entry.Name = TrimTrailingBlanks(entry.Name.substr(0, std::min(entry.Name.size(), kNameSize)));
  entry.Code = PadCode(entry.Code);
  return entry;
}

bool SameIdentity(const TFontEntry& a, const TFontEntry& b) {
  return a.Name == b.Name && a.Code == b.Code && a.Style == b.Style;
}

// Calls visit(number, entry) for each whole record in order until it
// returns true; throws for a record that cannot be read or decoded.
template <typename Visit>
void ForEachRecord(int fd, const std::string& path, std::int32_t count, Visit visit) {
  constexpr std::int32_t kChunkRecords = 4096;
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min(kChunkRecords, std::max(count, 1))) *
                                kFontRecordSize);
  for (std::int32_t base = 0; base < count; base += kChunkRecords) {
    const std::int32_t n = std::min(kChunkRecords, count - base);
    const std::size_t want = static_cast<std::size_t>(n) * kFontRecordSize;
    const std::size_t got = ReadAt(fd, buf.data(), want, static_cast<std::int64_t>(base) * kFontRecordSize);
    if (got != want) throw ZorError("The catalogue " + path + " cannot be read");
    for (std::int32_t i = 0; i < n; ++i) {
      const std::uint8_t* r = buf.data() + static_cast<std::size_t>(i) * kFontRecordSize;
      if (visit(base + i, DecodeFontRecord(r, RecordLabel(path, base + i)))) return;
    }
  }
}

}  // namespace

std::int32_t TDatabase::FindFontEntry(TFontEntry entry, bool append) {
  if (append) return AppendFontEntries({std::move(entry)}).front();
  entry = StoredForm(std::move(entry));
  const std::string path = CatalogueFileName();
  Fd fd(OpenPath(path, O_RDONLY));
  if (!fd.ok()) return -1;
  std::int32_t found = -1;
  ForEachRecord(fd.get(), path, WholeRecords(FileSize(fd.get()), kFontRecordSize),
                [&](std::int32_t n, const TFontEntry& e) {
                  if (!SameIdentity(e, entry)) return false;
                  found = n;
                  return true;
                });
  return found;
}

std::vector<TFontEntry> TDatabase::ReadFontEntries() const {
  std::vector<TFontEntry> entries;
  const std::string path = CatalogueFileName();
  Fd fd(OpenPath(path, O_RDONLY));
  if (!fd.ok()) return entries;
  const std::int32_t count = WholeRecords(FileSize(fd.get()), kFontRecordSize);
  entries.reserve(static_cast<std::size_t>(count));
  ForEachRecord(fd.get(), path, count, [&](std::int32_t, const TFontEntry& e) {
    entries.push_back(e);
    return false;
  });
  return entries;
}

std::vector<std::int32_t> TDatabase::AppendFontEntries(std::vector<TFontEntry> entries) {
  std::vector<std::int32_t> numbers(entries.size(), -1);
  if (entries.empty()) return numbers;
  for (TFontEntry& e : entries) e = StoredForm(std::move(e));

  const std::string path = CatalogueFileName();
  const bool existed = FileExists(path);
  Fd fd(OpenPath(path, O_RDWR | O_CREAT));
  if (!fd.ok()) throw ZorError("The catalogue " + path + " cannot be opened for writing: " + std::strerror(errno));
  // Two generators appending at once must not both add the same font.
  ::flock(fd.get(), LOCK_EX);

  const std::int64_t size = FileSize(fd.get());
  const std::int32_t count = WholeRecords(size, kFontRecordSize);
  std::size_t unresolved = entries.size();
  ForEachRecord(fd.get(), path, count, [&](std::int32_t n, const TFontEntry& e) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (numbers[i] < 0 && SameIdentity(e, entries[i])) {
        numbers[i] = n;
        --unresolved;
      }
    return unresolved == 0;
  });

  // The missing entries in order, each once; a repeat takes the number of
  // its first appearance.
  std::string added;
  std::int32_t next = count;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (numbers[i] >= 0) continue;
    for (std::size_t j = 0; j < i && numbers[i] < 0; ++j)
      if (SameIdentity(entries[j], entries[i])) numbers[i] = numbers[j];
    if (numbers[i] >= 0) continue;
    if (next == std::numeric_limits<std::int32_t>::max()) throw ZorError("The catalogue " + path + " is full");
    const FontRecord record = EncodeFontRecord(entries[i]);
    added.append(reinterpret_cast<const char*>(record.data()), record.size());
    numbers[i] = next++;
  }
  if (added.empty()) {
    // Heal a sorted catalogue left behind by an earlier failed rewrite.
    if (SortedRecordCount() != count) RebuildSortedCatalogue();
    return numbers;
  }

  // One write of whole records at the end of the whole records, so the
  // catalogue is never left with a partial record; a partial record left by
  // earlier damage is overwritten.
  const std::int64_t at = static_cast<std::int64_t>(count) * kFontRecordSize;
  if (!WriteAt(fd.get(), added.data(), added.size(), at) || ::fsync(fd.get()) != 0) {
    const int err = errno;
    if (::ftruncate(fd.get(), static_cast<off_t>(size)) == 0) ::fsync(fd.get());
    throw ZorError("The catalogue " + path + " cannot be written: " + std::strerror(err));
  }
  if (!existed) SyncDirectory(dir_.empty() ? std::string(".") : dir_);
  if (!RebuildSortedCatalogue())
    throw ZorError("The sorted catalogue " + SortedCatalogueFileName() + " cannot be written");
  return numbers;
}

bool TDatabase::RebuildSortedCatalogue() {
  Fd fd(OpenPath(CatalogueFileName(), O_RDONLY));
  if (!fd.ok()) return false;
  const std::int32_t count = WholeRecords(FileSize(fd.get()), kFontRecordSize);
  std::string bytes(static_cast<std::size_t>(count) * kFontRecordSize, '\0');
  if (ReadAt(fd.get(), bytes.data(), bytes.size(), 0) != bytes.size()) return false;

  const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::vector<std::string> keys(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) keys[i] = RecordSortKey(raw + static_cast<std::size_t>(i) * kFontRecordSize);
  std::vector<std::int32_t> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::int32_t a, std::int32_t b) { return CompareSortKeys(keys[a], keys[b]) < 0; });
  std::string sorted;
  sorted.reserve(bytes.size());
  for (const std::int32_t i : order) sorted.append(bytes, static_cast<std::size_t>(i) * kFontRecordSize, kFontRecordSize);
  return WriteFileAtomically(SortedCatalogueFileName(), sorted);
}

std::optional<TFontEntry> TDatabase::FindSortedEntry(const TFontEntry& key) const {
  const std::int32_t count = FontCount();
  const std::string path = SortedCatalogueFileName();
  Fd fd(OpenPath(path, O_RDONLY));
  if (!fd.ok() || count == 0) return std::nullopt;
  const std::int32_t available = WholeRecords(FileSize(fd.get()), kFontRecordSize);
  const std::string wanted = SortKey(key);

  // Records the sorted file lacks sort after everything, so a short file is
  // searched only where it has records.
  auto compareAt = [&](std::int32_t n, FontRecord& r) {
    if (n >= available) return 1;
    if (ReadAt(fd.get(), r.data(), r.size(), static_cast<std::int64_t>(n) * kFontRecordSize) != r.size()) return 1;
    return CompareSortKeys(RecordSortKey(r.data()), wanted);
  };
  std::int32_t lo = 0, hi = count;  // first record not below the key
  FontRecord r;
  while (lo < hi) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    if (compareAt(mid, r) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo >= count || compareAt(lo, r) != 0) return std::nullopt;
  return DecodeFontRecord(r.data(), RecordLabel(path, lo));
}

std::string TDatabase::PatternFileName(char letter, int form) const {
  const int index = CharIndex(letter);
  if (index < 0) return {};
  return ResolvePath(dir_, std::string(kPatternDir) + "/" + (form == 1 ? "a" : "c") + std::to_string(index));
}

namespace {

// n records (bytes) of an open pattern file from record `font` on; records
// between the last whole record and `font` are filled with gap records. A
// file extended in part is cut back to its old size.
bool WriteRecordsAt(int fd, const std::uint8_t* bytes, std::size_t n, std::int32_t font, int form) {
  const std::int64_t size = FileSize(fd);
  if (size < 0) return false;
  const std::int64_t target = static_cast<std::int64_t>(font) * kPatternRecordSize;
  std::int64_t at = size / kPatternRecordSize * kPatternRecordSize;

  // Fill the gap up to the record, a block of filler records at a time.
  const PatternRecord filler = GapPatternRecord(form == 1 ? PatternForm::Values : PatternForm::Counts);
  std::vector<std::uint8_t> block;
  bool ok = true;
  while (ok && at < target) {
    const std::int64_t k = std::min<std::int64_t>((target - at) / kPatternRecordSize, 4096);
    if (block.size() < static_cast<std::size_t>(k) * kPatternRecordSize)
      for (std::int64_t i = static_cast<std::int64_t>(block.size()) / kPatternRecordSize; i < k; ++i)
        block.insert(block.end(), filler.begin(), filler.end());
    ok = WriteAt(fd, block.data(), static_cast<std::size_t>(k) * kPatternRecordSize, at);
    at += k * kPatternRecordSize;
  }
  ok = ok && WriteAt(fd, bytes, n * kPatternRecordSize, target);
  if (!ok) {
    // Leave the file as it was rather than half extended.
    if (target >= size) (void)::ftruncate(fd, static_cast<off_t>(size));
    return false;
  }
  return true;
}

bool WriteRecordAt(int fd, const PatternRecord& record, std::int32_t font, int form) {
  return WriteRecordsAt(fd, record.data(), 1, font, form);
}

std::string PatternLeafName(int ch, int form) { return (form == 1 ? "a" : "c") + std::to_string(ch); }

}  // namespace

bool TDatabase::WritePatternRecord(const PatternRecord& record, std::int32_t font, char letter, int form) {
  const std::string path = PatternFileName(letter, form);
  if (path.empty() || font < 0) return false;
  // The pattern folder of a database made by hand may be missing.
  const std::string folder = path.substr(0, path.rfind('/'));
  if (::mkdir(folder.c_str(), 0755) == 0) SyncDirectory(dir_.empty() ? std::string(".") : dir_);

  const bool existed = FileExists(path);
  Fd fd(OpenPath(path, O_RDWR | O_CREAT));
  if (!fd.ok()) return false;
  if (!WriteRecordAt(fd.get(), record, font, form)) return false;
  if (!existed) SyncDirectory(folder);
  return true;
}

int TDatabase::WriteFontRecords(const std::array<PatternRecord, kCharCount>& records, std::int32_t font, int form) {
  TPatternRecordWriter writer(*this, form);
  return writer.Write(records, font);
}

// ---------------------------------------------------------------------------

TPatternRecordWriter::TPatternRecordWriter(const TDatabase& db, int form)
    : dataDir_(db.DataDirectory()), form_(form == 1 ? 1 : 2) {
  fds_.fill(-1);
}

TPatternRecordWriter::~TPatternRecordWriter() {
  for (int fd : fds_)
    if (fd >= 0) ::close(fd);
  if (folderFd_ >= 0) ::close(folderFd_);
}

// Resolves the folder and the spellings of the files in it once: the exact
// name when present, else the byte-wise smallest name equal to it without
// regard to ASCII case, as ResolvePath finds them.
bool TPatternRecordWriter::prepare() {
  if (listed_) return folderFd_ >= 0;
  listed_ = true;
  folder_ = ResolvePath(dataDir_, kPatternDir);
  // The pattern folder of a database made by hand may be missing.
  if (::mkdir(folder_.c_str(), 0755) == 0) SyncDirectory(dataDir_.empty() ? std::string(".") : dataDir_);
  int fd;
  do fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  const int listFd = ::dup(fd);
  DIR* d = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (!d) {
    if (listFd >= 0) ::close(listFd);
    ::close(fd);
    return false;
  }
  folderFd_ = fd;
  const char lower = form_ == 1 ? 'a' : 'c';
  while (const dirent* e = ::readdir(d)) {
    const char* n = e->d_name;
    if (FoldLower(n[0]) != lower || n[1] < '0' || n[1] > '9') continue;
    int ch = 0;
    std::size_t i = 1;
    for (; n[i] >= '0' && n[i] <= '9' && i < 4; ++i) ch = ch * 10 + (n[i] - '0');
    if (n[i] != '\0' || ch >= kCharCount) continue;
    const std::string exact = PatternLeafName(ch, form_);
    std::string& best = names_[std::size_t(ch)];
    if (exact != n && !SameIgnoringAsciiCase(n, exact)) continue;  // leading zeros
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

int TPatternRecordWriter::file(int ch, bool& created) {
  int& fd = fds_[std::size_t(ch)];
  if (fd >= 0) return fd;
  std::string& name = names_[std::size_t(ch)];
  created = name.empty();
  if (created) name = PatternLeafName(ch, form_);
  int f;
  do f = ::openat(folderFd_, name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  while (f < 0 && errno == EINTR);
  // A directory of a pattern file's name cannot be opened for writing, so it
  // is never taken for that file.
  if (f < 0) return -1;
  fd = f;
  return fd;
}

int TPatternRecordWriter::Write(const std::array<PatternRecord, kCharCount>& records, std::int32_t font) {
  return WriteRun({records}, font);
}

int TPatternRecordWriter::WriteRun(const std::vector<std::array<PatternRecord, kCharCount>>& fonts,
                                   std::int32_t first) {
  if (fonts.empty()) return kCharCount;
  if (first < 0 || !prepare()) return 0;
  bool anyCreated = false;
  std::vector<std::uint8_t> run(fonts.size() * kPatternRecordSize);
  int ch = 0;
  for (; ch < kCharCount; ++ch) {
    bool created = false;
    const int fd = file(ch, created);
    anyCreated = anyCreated || created;
    if (fd < 0) break;
    for (std::size_t i = 0; i < fonts.size(); ++i)
      std::memcpy(run.data() + i * kPatternRecordSize, fonts[i][std::size_t(ch)].data(), kPatternRecordSize);
    if (!WriteRecordsAt(fd, run.data(), fonts.size(), first, form_)) break;
  }
  // New files' names reach the disk with the folder.
  if (anyCreated) ::fsync(folderFd_);
  return ch;
}

PatternFile TDatabase::OpenPatternFile(int ch) const {
  if (ch < 0 || ch >= kCharCount) return PatternFile{};
  const char letter = IndexChar(ch);
  const std::string values = PatternFileName(letter, 1);
  if (FileExists(values)) return PatternFile::Open(values, PatternForm::Values);
  return PatternFile::Open(PatternFileName(letter, 2), PatternForm::Counts);
}

std::optional<TFeatureVector> TDatabase::ReadPattern(std::int32_t font, int ch) const {
  if (ch < 0 || ch >= kCharCount || font < 0) return std::nullopt;
  const char letter = IndexChar(ch);
  std::string path = PatternFileName(letter, 1);
  PatternForm form = PatternForm::Values;
  if (!FileExists(path)) {
    path = PatternFileName(letter, 2);
    form = PatternForm::Counts;
  }
  Fd fd(OpenPath(path, O_RDONLY));
  if (!fd.ok()) return std::nullopt;
  PatternRecord r;
  if (ReadAt(fd.get(), r.data(), r.size(), static_cast<std::int64_t>(font) * kPatternRecordSize) != r.size())
    return std::nullopt;
  return DecodePatternRecord(r.data(), form);
}

std::string TDatabase::PictureFileName(const TFontEntry& entry) const {
  const auto code = SafeComponent(entry.Code);
  if (!code || entry.PictureNumber < 0 || entry.PictureNumber > 32767) return {};
  std::string digits = std::to_string(entry.PictureNumber);
  digits.insert(0, 5 - digits.size(), '0');
  if (entry.Style == '1' || entry.Style == '2' || entry.Style == '3') {
    const int v = (digits[0] - '0') + StylePictureOffset(entry.Style);
    digits[0] = "0123456789ABCDEF"[v];
  }
  return ResolvePath(dir_, std::string(kPictureDir) + "/" + *code + "/" + *code + digits + ".BMP");
}

std::string TDatabase::TextPictureFileName(const std::string& name, const TextTable& texts) const {
  const auto safe = SafeComponent(name);
  if (!safe) return {};
  const auto language = SafeComponent(texts.Text(kLanguageText));
  if (language) {
    const std::string p = ResolvePath(dir_, std::string(kTextDir) + "/" + *language + "/" + *safe + ".BMP");
    if (FileExists(p)) return p;
  }
  const std::string p = ResolvePath(dir_, std::string(kTextDir) + "/" + *safe + ".BMP");
  return FileExists(p) ? p : std::string();
}

std::string TDatabase::TextPictureFileName(const std::string& name) const {
  return TextPictureFileName(name, TextTable::Builtin());
}

// ---------------------------------------------------------------------------

struct TDatabaseHandles::OpenFile {
  int fd = -1;
  explicit OpenFile(int f) : fd(f) {}
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
};

TDatabaseHandles::Handle* TDatabaseHandles::handle(int h) {
  return (h >= 0 && h < kCount) ? &handles_[static_cast<std::size_t>(h)] : nullptr;
}
const TDatabaseHandles::Handle* TDatabaseHandles::handle(int h) const {
  return (h >= 0 && h < kCount) ? &handles_[static_cast<std::size_t>(h)] : nullptr;
}

void TDatabaseHandles::SetDatabaseDirectory(int h, const std::string& path) {
  Handle* p = handle(h);
  if (!p) return;
  CloseDatabase(h);
  p->dir = path;
  if (!p->dir.empty() && p->dir.back() != '/') p->dir += '/';
}

const std::string& TDatabaseHandles::DatabaseDirectory(int h) const {
  static const std::string kNone;
  const Handle* p = handle(h);
  return p ? p->dir : kNone;
}

bool TDatabaseHandles::DatabaseHasCatalogue(int h) const {
  const Handle* p = handle(h);
  return p && !p->dir.empty() && FileExists(ResolvePath(p->dir, kCatalogue));
}

bool TDatabaseHandles::OpenDatabase(int h) {
  Handle* p = handle(h);
  if (!p || p->dir.empty()) return false;
  auto open = [&](const char* name, bool& flag, std::shared_ptr<OpenFile>& file) {
    if (flag) return;
    const int fd = OpenPath(ResolvePath(p->dir, name), O_RDONLY);
    flag = fd >= 0;
    file = flag ? std::make_shared<OpenFile>(fd) : nullptr;
  };
  open(kSortedCatalogue, p->allOpen, p->all);
  open(kCatalogue, p->idxOpen, p->idx);
  return p->idxOpen;
}

std::int32_t TDatabaseHandles::DatabaseFontCount(int h) {
  if (!OpenDatabase(h)) return 0;
  return WholeRecords(FileSize(handle(h)->idx->fd), kFontRecordSize);
}

TFontEntry TDatabaseHandles::ReadDatabaseEntry(int h, std::int32_t n) {
  try {
    if (n < 0 || !OpenDatabase(h)) return EmptyFontEntry();
    const Handle* p = handle(h);
    FontRecord r;
    if (ReadAt(p->idx->fd, r.data(), r.size(), static_cast<std::int64_t>(n) * kFontRecordSize) != r.size())
      return EmptyFontEntry();
    return DecodeFontRecord(r.data());
  } catch (...) {
    return EmptyFontEntry();
  }
}

void TDatabaseHandles::CloseDatabase(int h) {
  Handle* p = handle(h);
  if (!p) return;
  p->idx.reset();
  p->all.reset();
  p->idxOpen = false;
  p->allOpen = false;
}

bool TDatabaseHandles::CreateDatabase(int h) {
  Handle* p = handle(h);
  if (!p) return false;
  CloseDatabase(h);
  if (p->dir.empty()) return false;
  const std::string& dir = p->dir;

  // Existing files are kept as they are: creating a database where one
  // already is must not empty its catalogue.
  auto touch = [](const std::string& path) {
    const int fd = OpenPath(path, O_WRONLY | O_CREAT);
    if (fd >= 0) ::close(fd);
  };
  touch(ResolvePath(dir, kCatalogue));
  touch(ResolvePath(dir, kSortedCatalogue));
  for (const char* sub : {kPatternDir, kPictureDir, kTextDir}) ::mkdir(ResolvePath(dir, sub).c_str(), 0755);
  // Counts-form files: an empty values-form file would hide every record
  // the generator writes later.
  for (int ch = 0; ch < kCharCount; ++ch)
    touch(ResolvePath(dir, std::string(kPatternDir) + "/c" + std::to_string(ch)));
  SyncDirectory(ResolvePath(dir, kPatternDir));
  SyncDirectory(dir);
  return FileExists(ResolvePath(dir, kCatalogue));
}

void TDatabaseHandles::ClearAll() {
  for (int h = 0; h < kCount; ++h) {
    CloseDatabase(h);
    handles_[static_cast<std::size_t>(h)].dir.clear();
  }
}

}  // namespace zor
