/*
 * Acquire takes a database's write lock by opening the lock file, checking that it is a regular
 * file and locking its descriptor with flock, first without blocking and then, if the policy
 * allows, by waiting. The object owns that descriptor: a move hands it on and leaves -1 behind.
 * Covers compares files on disk, not path spellings, to tell whether the lock belongs to a
 * directory.
 */
#include "engine/database/write_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/core/errors.h"
#include "engine/core/fd_file.h"

namespace zor {

namespace {

// Empty stays empty, which makes the lock file's path relative to the working directory; "db" and
// "db/" both give "db/".
std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

std::string Shown(const std::string& dir) { return dir.empty() ? std::string("./") : dir; }

int OpenLockFile(const std::string& path, int flags) {
  // O_NONBLOCK: a FIFO planted under the lock file's name must not hang the open.
  return RetryOnInterrupt([&] { return ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644); });
}

int Flock(int fd, int operation) { return RetryOnInterrupt([&] { return ::flock(fd, operation); }); }

}  // namespace

TDatabaseWriteLock TDatabaseWriteLock::Acquire(const std::string& directory, const WriteLockPolicy& policy) {
  const std::string dir = WithSlash(directory);
  const std::string path = dir + kFileName;
  int fd = OpenLockFile(path, O_RDWR | O_CREAT);
  // A lock file made by another user may be read-only to this one; a read
  // descriptor locks it just as well.
  if (fd < 0 && errno == EACCES) fd = OpenLockFile(path, O_RDONLY);
  if (fd < 0) {
    // Saved first, because building the message can change errno.
    const int err = errno;
    if (err == ELOOP)
      throw ZorError("The lock file " + path + " of the database " + Shown(dir) +
                     " is a symbolic link; writers refuse to follow it");
    throw ZorError("Cannot open the lock file " + path + " of the database " + Shown(dir) + ": " +
                   std::strerror(err));
  }
  // The object owns fd from here on, so a throw below, even one from onWait, closes it.
  TDatabaseWriteLock lock(dir, fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    throw ZorError("The lock file " + path + " of the database " + Shown(dir) + " is not a regular file");
  if (Flock(fd, LOCK_EX | LOCK_NB) == 0) return lock;
  if (errno != EWOULDBLOCK)
    throw ZorError("Cannot lock the database " + Shown(dir) + " (" + path + "): " + std::strerror(errno));
  if (!policy.wait)
    throw ZorError("Another writer is at work on the database " + Shown(dir) + "; nothing was written to it");
  // Reached only after the non-blocking attempt found the lock held, so a free database causes no
  // waiting message.
  if (policy.onWait) policy.onWait(dir);
  if (Flock(fd, LOCK_EX) != 0)
    throw ZorError("Cannot lock the database " + Shown(dir) + " (" + path + "): " + std::strerror(errno));
  return lock;
}

TDatabaseWriteLock::TDatabaseWriteLock(TDatabaseWriteLock&& other) noexcept
    : dir_(std::move(other.dir_)), fd_(std::exchange(other.fd_, -1)) {}

TDatabaseWriteLock& TDatabaseWriteLock::operator=(TDatabaseWriteLock&& other) noexcept {
  // Without this check a self-move would close the descriptor it is meant to keep.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    dir_ = std::move(other.dir_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

TDatabaseWriteLock::~TDatabaseWriteLock() {
  // Closing the only descriptor of the open file releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

// False for a moved-from lock, and when the directory's lock file is gone or has been replaced by
// another file. lstat keeps a symbolic link from passing for its target.
bool TDatabaseWriteLock::Covers(const std::string& directory) const {
  if (fd_ < 0) return false;
  struct stat held {}, other {};
  const std::string path = WithSlash(directory) + kFileName;
  return ::fstat(fd_, &held) == 0 && ::lstat(path.c_str(), &other) == 0 && held.st_dev == other.st_dev &&
         held.st_ino == other.st_ino;
}

}  // namespace zor
