#include "engine/database/database_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zor {

namespace {

// A directory of a database file's name is not that file.
FdFile NoFolder(FdFile f, const std::string& path) {
  if (f.isOpen() && f.type() == S_IFDIR) f.refuse(path + " is a folder, not a database file", EISDIR);
  return f;
}

}  // namespace

FdFile OpenDatabaseFileForReading(const std::string& path) { return NoFolder(FdFile::Open(path, O_RDONLY), path); }

FdFile OpenDatabaseFileForWriting(const std::string& path, bool create) {
  return NoFolder(FdFile::Open(path, O_RDWR | (create ? O_CREAT : 0)), path);
}

FdFile OpenDatabaseFileForWritingAt(int dirFd, const std::string& name, const std::string& path, bool create) {
  return NoFolder(FdFile::OpenAt(dirFd, name, path, O_RDWR | (create ? O_CREAT : 0)), path);
}

std::string SymbolicLinkRefusal(const std::string&) { return {}; }

}  // namespace zor
