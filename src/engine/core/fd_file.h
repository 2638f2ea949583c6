#pragma once
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zor {

// The text of an errno value ("No such file or directory").
std::string ErrnoText(int error);

// The result of call(), called again while it fails (a result below 0) with
// EINTR: a signal that arrives during a system call does not fail it.
template <class Call>
auto RetryOnInterrupt(Call call) {
  decltype(call()) r;
  do r = call();
  while (r < 0 && errno == EINTR);
  return r;
}

// Bytes read from fd at offset into buf: all n, fewer only at the end of the
// file or on an error (errno is then set, and 0 at the end of the file).
std::size_t ReadFullyAt(int fd, void* buf, std::size_t n, std::int64_t offset);

// An open file descriptor, closed when the object goes. Every call retries
// when a signal interrupts it. A failed open or write keeps the cause:
// error() is "<path>: <what failed>: <errno text>", ready for a message. The
// const calls change nothing in the object, so threads may read one file at
// once; when they fail, errno tells why (Describe makes the message).
// Move-only.
class FdFile {
 public:
  FdFile() = default;
  // Takes over fd (which may be -1); name is used in error texts.
  FdFile(int fd, std::string name);
  ~FdFile();
  FdFile(FdFile&& other) noexcept;
  FdFile& operator=(FdFile&& other) noexcept;
  FdFile(const FdFile&) = delete;
  FdFile& operator=(const FdFile&) = delete;

  // open(2) with O_CLOEXEC added. When it fails the result is not open and
  // error() says why.
  static FdFile Open(const std::string& path, int flags, mode_t mode = 0644);
  // openat(2) relative to the folder dirFd; name is a name in that folder,
  // path the whole path for messages.
  static FdFile OpenAt(int dirFd, const std::string& name, const std::string& path, int flags,
                       mode_t mode = 0644);

  bool isOpen() const { return fd_ >= 0; }
  int get() const { return fd_; }
  // Gives the descriptor up to a new owner (a QFile, say); -1 when not open.
  int release() { return std::exchange(fd_, -1); }
  const std::string& name() const { return name_; }
  // The cause of the last failure, empty when none failed.
  const std::string& error() const { return error_; }
  // errno of the last failure, 0 when none failed.
  int errorNumber() const { return errno_; }

  // Size in bytes, -1 on failure.
  std::int64_t size() const;
  // The file's type bits (S_IFREG, S_IFIFO ...), 0 on failure.
  mode_t type() const;
  // ReadFullyAt on this file.
  std::size_t readAt(void* buf, std::size_t n, std::int64_t offset) const;
  // "<path>: <what>: <text of errno now>".
  std::string Describe(const char* what) const;
  // All n bytes at offset, or false.
  bool writeAt(const void* buf, std::size_t n, std::int64_t offset);
  // All bytes at the current position, or false.
  bool writeAll(std::string_view bytes);
  // The rest of the file from the current position, or false.
  bool readAll(std::string& out);
  bool sync();
  bool truncate(std::int64_t size);
  // Clears O_NONBLOCK, set to open a FIFO without waiting for a writer.
  bool makeBlocking();
  // Closes the file and keeps message as the cause: for a file opened but
  // refused by its caller (not of the kind wanted).
  void refuse(std::string message, int error);
  // Closes now; false when close(2) reported an error (a write that did
  // not reach the file).
  bool close();

 private:
  bool fail(const char* what);

  int fd_ = -1;
  std::string name_;
  std::string error_;
  int errno_ = 0;
};

}  // namespace zor
