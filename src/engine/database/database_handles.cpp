/*
 * Serves a small fixed set of database slots, each holding a directory and the catalogue files
 * opened from it. SetDatabaseDirectory comes first; counting and reading then open the files on
 * demand through OpenDatabase and reuse them until CloseDatabase runs, which setting a directory,
 * creating a database and ClearAll also do. A handle out of range, or one without a directory,
 * gives false, zero or an empty entry instead of an error.
 */
#include "engine/database/database_handles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "engine/core/atomic_file.h"
#include "engine/core/errors.h"
#include "engine/core/fd_file.h"
#include "engine/database/database_file.h"
#include "engine/database/database_layout.h"
#include "engine/database/resolve_path.h"
#include "engine/core/char_index.h"

namespace zor {

struct TDatabaseHandles::OpenFile {
  FdFile file;
  explicit OpenFile(FdFile f) : file(std::move(f)) {}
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
  // The old directory's files must go first, or later reads would still come from them under the
  // new path.
  CloseDatabase(h);
  p->dir = path;
  if (!p->dir.empty() && p->dir.back() != '/') p->dir += '/';
}

const std::string& TDatabaseHandles::DatabaseDirectory(int h) const {
  // Static because a reference is returned: a local string would be gone by the time the caller
  // reads it.
  static const std::string kNone;
  const Handle* p = handle(h);
  return p ? p->dir : kNone;
}

bool TDatabaseHandles::DatabaseHasCatalogue(int h) const {
  const Handle* p = handle(h);
  return p && !p->dir.empty() && FileExists(ResolvePath(p->dir, kCatalogueName));
}

bool TDatabaseHandles::OpenDatabase(int h) {
  Handle* p = handle(h);
  if (!p || p->dir.empty()) return false;
  auto open = [&](const char* name, bool& flag, std::shared_ptr<OpenFile>& file) {
    // A file already open is kept, so a catalogue replaced by renaming is seen only after
    // CloseDatabase. A failed open leaves the flag false and is tried again on the next call.
    if (flag) return;
    FdFile f = OpenDatabaseFileForReading(ResolvePath(p->dir, name));
    flag = f.isOpen();
    file = flag ? std::make_shared<OpenFile>(std::move(f)) : nullptr;
  };
  open(kSortedCatalogueName, p->allOpen, p->all);
  open(kCatalogueName, p->idxOpen, p->idx);
  // A missing sorted catalogue does not matter here: FONTLIST.IDX alone decides the result.
  return p->idxOpen;
}

std::int32_t TDatabaseHandles::DatabaseFontCount(int h) {
  if (!OpenDatabase(h)) return 0;
  return WholeRecords(handle(h)->idx->file.size(), kFontRecordSize);
}

TFontEntry TDatabaseHandles::ReadDatabaseEntry(int h, std::int32_t n) {
  try {
    if (n < 0 || !OpenDatabase(h)) return EmptyFontEntry();
    const Handle* p = handle(h);
    FontRecord r;
    // Widened before multiplying: with 60-byte records, record 40000000 starts at byte 2400000000,
    // more than 32 signed bits hold.
    if (p->idx->file.readAt(r.data(), r.size(), static_cast<std::int64_t>(n) * kFontRecordSize) != r.size())
      return EmptyFontEntry();
    return DecodeFontRecord(r.data());
  } catch (const ZorError&) {
    return EmptyFontEntry();  // a damaged record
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
  // Nor is a file made at the far end of a link, nor a FIFO waited on.
  auto touch = [](const std::string& path) { FdFile::Open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK); };
  touch(ResolvePath(dir, kCatalogueName));
  touch(ResolvePath(dir, kSortedCatalogueName));
  for (const char* sub : {kPatternFolderName, kPictureFolderName, kTextFolderName})
    ::mkdir(ResolvePath(dir, sub).c_str(), 0755);
  // Counts-form files: an empty values-form file would hide every record
  // the generator writes later.
  for (int ch = 0; ch < kCharCount; ++ch)
    touch(ResolvePath(dir, std::string(kPatternFolderName) + "/c" + std::to_string(ch)));
  // A new name is sure to last only once its folder is flushed: DTA holds the pattern files, dir
  // the catalogues and subfolders.
  SyncDirectory(ResolvePath(dir, kPatternFolderName));
  SyncDirectory(dir);
  return FileExists(ResolvePath(dir, kCatalogueName));
}

void TDatabaseHandles::ClearAll() {
  for (int h = 0; h < kCount; ++h) {
    CloseDatabase(h);
    handles_[static_cast<std::size_t>(h)].dir.clear();
  }
}

}  // namespace zor
