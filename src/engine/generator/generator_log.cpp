#include "engine/generator/generator_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/core/errors.h"
#include "engine/core/fd_file.h"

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
  // O_NOFOLLOW: a link planted as the log is refused, not followed;
  // O_NONBLOCK: a FIFO planted there cannot hang the writer.
  FdFile log = FdFile::Open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (!log.isOpen()) {
    const int err = log.errorNumber();
    if (err == ELOOP) RefuseLinked(path);
    if (err == ENXIO || err == EISDIR) RefuseIrregular(path);
    return;
  }
  if (log.type() != S_IFREG) RefuseIrregular(path);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  // The log is a record for people; a line it cannot take fails nothing.
  log.writeAll(text);
}

}  // namespace zor
