#pragma once
#include <string>

#include "engine/core/fd_file.h"

namespace zor {

// Opening the files of a database. Only regular files count: a folder, FIFO
// or device of a database file's name is refused at once (a FIFO is opened
// without waiting for a writer), so no reader or writer hangs on one.
// Writers never follow a symbolic link at the file's own name: a database
// must not lead a write out of itself. A refused or failed open gives a file
// that is not open, whose error() names the path and the cause.

FdFile OpenDatabaseFileForReading(const std::string& path);
// Read and write access; with create, a missing file is made (0644).
FdFile OpenDatabaseFileForWriting(const std::string& path, bool create);
// The same for a name in the open folder dirFd; path names it in messages.
FdFile OpenDatabaseFileForWritingAt(int dirFd, const std::string& name, const std::string& path, bool create);

// "<path> is a symbolic link ..." when path is one, else empty: the message
// of a write refused because of a link.
std::string SymbolicLinkRefusal(const std::string& path);

}  // namespace zor
