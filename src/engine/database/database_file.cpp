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

const char* KindOf(mode_t type) {
  switch (type) {
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a FIFO";
    case S_IFCHR:
    case S_IFBLK: return "a device";
    case S_IFSOCK: return "a socket";
    default: return "no regular file";
  }
}

// Opened without waiting (O_NONBLOCK), so a FIFO of the name cannot hold
// the caller; only a regular file is kept, and read and written as usual.
FdFile RegularOnly(FdFile f, const std::string& path) {
  if (!f.isOpen()) return f;
  const mode_t type = f.type();
  if (type == 0) {
    f.refuse(f.Describe("cannot read the file type"), errno);
  } else if (type != S_IFREG) {
    f.refuse(path + " is " + KindOf(type) + ", not a database file", type == S_IFDIR ? EISDIR : EINVAL);
  } else if (!f.makeBlocking()) {
    f.refuse(f.error(), f.errorNumber());
  }
  return f;
}

FdFile OpenForWriting(int dirFd, const std::string& name, const std::string& path, bool create) {
  const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0);
  FdFile f = dirFd == AT_FDCWD ? FdFile::Open(path, flags) : FdFile::OpenAt(dirFd, name, path, flags);
  if (!f.isOpen() && f.errorNumber() == ELOOP) {
    // ELOOP from O_NOFOLLOW: the name itself is a link (a loop further up
    // fails without the flag too, and lstat tells the two apart).
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
      f.refuse(LinkMessage(path, LinkTarget(dirFd, name)), ELOOP);
  }
  return RegularOnly(std::move(f), path);
}

}  // namespace

FdFile OpenDatabaseFileForReading(const std::string& path) {
  return RegularOnly(FdFile::Open(path, O_RDONLY | O_NONBLOCK), path);
}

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
