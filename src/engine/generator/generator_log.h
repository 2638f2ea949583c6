#pragma once
#include <string>
#include <vector>

#include "engine/database/database.h"

namespace zor {

// The generator's log, info.txt in the database directory (found whatever
// its case). Lines end in CR LF.

// Appends one line (created when missing) and closes the file again. A line
// that cannot be written is dropped: the log must not stop a generation.
// But a log that is a symbolic link or not a regular file is refused: the
// lines would land in some other file. Throws ZorError naming it then.
void AppendLogLine(const TDatabase& db, const std::string& line);
// Several lines appended with one write, as AppendLogLine does each.
void AppendLogLines(const TDatabase& db, const std::vector<std::string>& lines);

// Throws ZorError naming the log when it is present as a symbolic link or
// as something other than a regular file, so that a writer can refuse
// before it writes anything else.
void RequireUsableLog(const TDatabase& db);

}  // namespace zor
