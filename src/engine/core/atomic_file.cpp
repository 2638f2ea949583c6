#include "engine/core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "engine/core/fd_file.h"

namespace zor {

void SyncDirectory(const std::filesystem::path& dir) {
  FdFile folder = FdFile::Open(dir.empty() ? "." : dir.string(), O_RDONLY | O_DIRECTORY);
  if (folder.isOpen()) folder.sync();
}

FileResult SyncFileSystem(const std::filesystem::path& path) {
  const FdFile file = FdFile::Open(path.empty() ? "." : path.string(), O_RDONLY);
  if (!file.isOpen()) return FileResult::Failure(file.error());
  if (::syncfs(file.get()) != 0) return FileResult::Failure(file.Describe("cannot flush to disk"));
  return FileResult::Success();
}

FileResult WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, bool flush) {
  // The rename would replace the link itself; a caller that means the
  // link's target resolves it first.
  std::error_code ec;
  if (std::filesystem::is_symlink(path, ec)) {
    const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    return FileResult::Failure(path.string() + " is a symbolic link" + (ec ? "" : " to " + target.string()) +
                               "; it is not replaced");
  }
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  // Named after the file it replaces: the temporary name means nothing to a reader.
  FdFile file(::mkstemp(tmpl.data()), path.string());
  if (!file.isOpen()) return FileResult::Failure(file.Describe("cannot create a file beside it"));
  // Keep the permissions an existing file had; a new one gets the usual 0644.
  struct stat st {};
  const mode_t mode = (::stat(path.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0644;
  ::fchmod(file.get(), mode);
  std::string why;
  if (!file.writeAll(bytes) || (flush && !file.sync()) || !file.close()) {
    why = file.error();
  } else if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    why = file.Describe("cannot replace");
  }
  if (!why.empty()) {
    ::unlink(tmpl.c_str());
    return FileResult::Failure(why);
  }
  if (flush) SyncDirectory(dir);
  return FileResult::Success();
}

}  // namespace zor
