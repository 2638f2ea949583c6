#pragma once
#include <optional>
#include <string>

namespace zor {

// Names in a database are found without regard to ASCII case, as on the
// file system the databases were first made on.

// True when a file (any size) of that name is present.
bool FileExists(const std::string& path);

// dir + relative, each component of relative matched without regard to case
// against what exists on disk; components that do not exist keep the
// spelling given. dir is used as it stands.
std::string ResolvePath(const std::string& dir, const std::string& relative);

// The spelling on disk of `name` in directory `dir` (which ends in "/" or is
// empty for the current directory): the exact name when present, else the
// byte-wise smallest name equal to it without regard to ASCII case, else none.
std::optional<std::string> FindEntryIgnoringCase(const std::string& dir, const std::string& name);

}  // namespace zor
