#pragma once
#include <string>

namespace zor {

class TDatabase;

// Writers refuse, file by file, to write through a symbolic link. A writer
// that must not stop half way (a build) asks first whether any file or
// folder it may write is a link: the catalogue, its sorted copy, the
// pattern folder and its pattern files, the picture folder, its code
// folders and the pictures in them. The database directory itself may be
// a link.

// The message naming the first such link ("<path> is a symbolic link to
// ..."), or empty.
std::string FirstLinkedDatabaseFile(const TDatabase& db);
// Throws ZorError with that message when there is one.
void RequireNoLinkedDatabaseFiles(const TDatabase& db);

}  // namespace zor
