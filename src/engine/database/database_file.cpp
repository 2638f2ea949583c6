#include "engine/database/database_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zor {

namespace {

std::string LinkMessage(const std::string& path, const std::string& target) {
  return path + " is a symbolic link" + (target.empty() ? std::string() : " to " + target) +
         "; database files are not written through links";
}

std::string LinkTarget(int dirFd, const std::string& name) {
  char buf[4096];
  const ssize_t n = ::readlinkat(dirFd, name.c_str(), buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// A directory of a database file's name is not that file.
FdFile NoFolder(FdFile f, const std::string& path) {
  if (f.isOpen() && f.type() == S_IFDIR) f.refuse(path + " is a folder, not a database file", EISDIR);
  return f;
}

FdFile OpenForWriting(int dirFd, const std::string& name, const std::string& path, bool create) {
  const int flags = O_RDWR | O_NOFOLLOW | (create ? O_CREAT : 0);
  FdFile f = dirFd == AT_FDCWD ? FdFile::Open(path, flags) : FdFile::OpenAt(dirFd, name, path, flags);
  if (!f.isOpen() && f.errorNumber() == ELOOP) {
    // ELOOP from O_NOFOLLOW: the name itself is a link (a loop further up
    // fails without the flag too, and lstat tells the two apart).
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
      f.refuse(LinkMessage(path, LinkTarget(dirFd, name)), ELOOP);
  }
  return NoFolder(std::move(f), path);
}

}  // namespace

FdFile OpenDatabaseFileForReading(const std::string& path) { return NoFolder(FdFile::Open(path, O_RDONLY), path); }

FdFile OpenDatabaseFileForWriting(const std::string& path, bool create) {
  return OpenForWriting(AT_FDCWD, path, path, create);
}

FdFile OpenDatabaseFileForWritingAt(int dirFd, const std::string& name, const std::string& path, bool create) {
  return OpenForWriting(dirFd, name, path, create);
}

std::string SymbolicLinkRefusal(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
  return LinkMessage(path, LinkTarget(AT_FDCWD, path));
}

}  // namespace zor
