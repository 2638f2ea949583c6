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

bool SyncFileSystem(const std::filesystem::path& path) {
  const FdFile file = FdFile::Open(path.empty() ? "." : path.string(), O_RDONLY);
  return file.isOpen() && ::syncfs(file.get()) == 0;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, bool flush) {
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  FdFile file(::mkstemp(tmpl.data()), tmpl);
  if (!file.isOpen()) return false;
  // Keep the permissions an existing file had; a new one gets the usual 0644.
  struct stat st {};
  const mode_t mode = (::stat(path.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0644;
  ::fchmod(file.get(), mode);
  const bool ok = file.writeAll(bytes) && (!flush || file.sync());
  if (!file.close() || !ok || ::rename(tmpl.c_str(), path.c_str()) != 0) {
    ::unlink(tmpl.c_str());
    return false;
  }
  if (flush) SyncDirectory(dir);
  return true;
}

}  // namespace zor
