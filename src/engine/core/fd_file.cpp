/*
 * Wraps POSIX descriptor calls so that interrupted and partial transfers are carried on and
 * failures can be reported as text. Open, OpenAt or the constructor supplies the descriptor, and
 * the calls work on it until close, release or destruction. Non-const calls report through fail,
 * which stores errno and a message in the object, whereas const calls only leave errno set. A
 * later success does not clear a stored error, so the result of each call tells whether it failed.
 */
#include "engine/core/fd_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace zor {

std::string ErrnoText(int error) { return std::generic_category().message(error); }

FdFile::FdFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

FdFile::~FdFile() { close(); }

// The source is left with -1, so its destructor does not close the descriptor now owned here.
FdFile::FdFile(FdFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      name_(std::move(other.name_)),
      error_(std::move(other.error_)),
      errno_(other.errno_) {}

FdFile& FdFile::operator=(FdFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
    error_ = std::move(other.error_);
    errno_ = other.errno_;
  }
  return *this;
}

std::string FdFile::Describe(const char* what) const { return name_ + ": " + what + ": " + ErrnoText(errno); }

// Call it straight after the failed system call, while errno still belongs to it. It returns false
// so that callers can end with its result.
bool FdFile::fail(const char* what) {
  errno_ = errno;
  error_ = Describe(what);
  return false;
}

FdFile FdFile::Open(const std::string& path, int flags, mode_t mode) {
  FdFile f(-1, path);
  if (path.empty()) {
    errno = ENOENT;
    f.fail("cannot open");
    return f;
  }
  const int fd = RetryOnInterrupt([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
  if (fd < 0) f.fail("cannot open");
  f.fd_ = fd;
  return f;
}

FdFile FdFile::OpenAt(int dirFd, const std::string& name, const std::string& path, int flags, mode_t mode) {
  FdFile f(-1, path);
  const int fd = RetryOnInterrupt([&] { return ::openat(dirFd, name.c_str(), flags | O_CLOEXEC, mode); });
  if (fd < 0) f.fail("cannot open");
  f.fd_ = fd;
  return f;
}

std::int64_t FdFile::size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

mode_t FdFile::type() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return 0;
  return st.st_mode & S_IFMT;
}

std::size_t FdFile::readAt(void* buf, std::size_t n, std::int64_t offset) const {
  return ReadFullyAt(fd_, buf, n, offset);
}

std::size_t ReadFullyAt(int fd, void* buf, std::size_t n, std::int64_t offset) {
  std::size_t done = 0;
  while (done < n) {
    // pread leaves the file position alone, so reads at different offsets do not disturb each
    // other. After a partial read both buffer and offset move on by done.
    const ssize_t r = ::pread(fd, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    // Lets a caller tell the end of the file, errno 0, from an error after a short count.
    if (r == 0) errno = 0;
    if (r <= 0) break;
    done += static_cast<std::size_t>(r);
  }
  return done;
}

bool FdFile::writeAt(const void* buf, std::size_t n, std::int64_t offset) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r =
        ::pwrite(fd_, static_cast<const char*>(buf) + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return fail("cannot write");
    // A write of nothing would repeat for ever; the disk is as good as full.
    if (r == 0) {
      errno = ENOSPC;
      return fail("cannot write");
    }
    done += static_cast<std::size_t>(r);
  }
  return true;
}

bool FdFile::writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t r = ::write(fd_, bytes.data(), bytes.size());
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return fail("cannot write");
    if (r == 0) {
      errno = ENOSPC;
      return fail("cannot write");
    }
    // A write may take only part: of 10 bytes with 4 accepted, the last 6 remain for the next
    // round.
    bytes.remove_prefix(static_cast<std::size_t>(r));
  }
  return true;
}

bool FdFile::readAll(std::string& out) {
  char buffer[8192];
  for (;;) {
    const ssize_t r = ::read(fd_, buffer, sizeof buffer);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return fail("cannot read");
    if (r == 0) return true;
    out.append(buffer, static_cast<std::size_t>(r));
  }
}

bool FdFile::sync() {
  const int r = RetryOnInterrupt([&] { return ::fsync(fd_); });
  return r == 0 || fail("cannot flush to disk");
}

bool FdFile::truncate(std::int64_t size) {
  const int r = RetryOnInterrupt([&] { return ::ftruncate(fd_, static_cast<off_t>(size)); });
  return r == 0 || fail("cannot set the size");
}

bool FdFile::makeBlocking() {
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail("cannot set the open mode");
  return true;
}

void FdFile::refuse(std::string message, int error) {
  // Closing comes first: a failing close stores its own cause, which the given message then
  // replaces.
  close();
  error_ = std::move(message);
  errno_ = error;
}

bool FdFile::close() {
  // Not open counts as success, so the destructor can follow an explicit close or release.
  if (fd_ < 0) return true;
  // Not retried on EINTR: Linux frees the descriptor whatever close returns.
  const int r = ::close(std::exchange(fd_, -1));
  return r == 0 || fail("cannot close");
}

}  // namespace zor
