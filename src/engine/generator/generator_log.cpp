#include "engine/generator/generator_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/core/errors.h"

namespace zor {

namespace {

std::string LogPath(const TDatabase& db) { return ResolvePath(db.DataDirectory(), "info.txt"); }

[[noreturn]] void RefuseLinked(const std::string& path) {
  throw ZorError("The log " + path + " is a symbolic link; the generator does not write through it");
}

[[noreturn]] void RefuseIrregular(const std::string& path) {
  throw ZorError("The log " + path + " is not a regular file; the generator does not write to it");
}

}  // namespace

void RequireUsableLog(const TDatabase& db) {
  const std::string path = LogPath(db);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;  // missing: created on the first line
  if (S_ISLNK(st.st_mode)) RefuseLinked(path);
  if (!S_ISREG(st.st_mode)) RefuseIrregular(path);
}

void AppendLogLine(const TDatabase& db, const std::string& line) { AppendLogLines(db, {line}); }

void AppendLogLines(const TDatabase& db, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  const std::string path = LogPath(db);
  int fd;
  // O_NOFOLLOW: a link planted as the log is refused, not followed;
  // O_NONBLOCK: a FIFO planted there cannot hang the writer.
  do fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ELOOP) RefuseLinked(path);
    if (errno == ENXIO || errno == EISDIR) RefuseIrregular(path);
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    RefuseIrregular(path);
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    p += n;
    left -= std::size_t(n);
  }
  ::close(fd);
}

}  // namespace zor
