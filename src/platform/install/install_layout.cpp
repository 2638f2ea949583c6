/*
 * Derives the data folder from the program's folder and the relative step fixed at build time.
 */
#include "platform/install/install_layout.h"

#include <filesystem>

#include "engine/app/data_directory.h"

#ifndef ZORBALIN_BIN_TO_DATA
#error "the build gives the data folder relative to the program folder"
#endif

namespace zor {

std::string InstalledDataDirectory(const std::string& programDirectory) {
  // Joining onto an empty path would give one relative to the working directory.
  if (programDirectory.empty()) return {};
  const std::filesystem::path dir = std::filesystem::path(programDirectory) / ZORBALIN_BIN_TO_DATA / "zorbalin" /
                                    kDefaultDataDirName;
  return NormaliseDataDirectory(dir.lexically_normal().string());
}

std::string InstalledDataDirectory() { return InstalledDataDirectory(ExecutableDirectory()); }

}  // namespace zor
