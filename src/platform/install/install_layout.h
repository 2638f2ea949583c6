#pragma once
#include <string>

namespace zor {

// The database installed with the program: <datadir>/zorbalin/ZORDATA/ as
// seen from the program's own directory (the installed bin/ folder), so an
// installation moved to another prefix still finds its own. Empty when the
// program directory is unknown.
std::string InstalledDataDirectory(const std::string& programDirectory);

// The same for the running program.
std::string InstalledDataDirectory();

}  // namespace zor
