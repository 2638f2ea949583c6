#include "engine/app/data_directory.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/app/profile.h"
#include "engine/app/text_table.h"
#include "engine/core/ascii.h"

namespace zor {
namespace {

bool IsFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

std::string ExecutableDirectory() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return NormaliseDataDirectory(exe.parent_path().string());
}

std::string NormaliseDataDirectory(const std::string& path) {
  if (path.empty() || path.back() == '/') return path;
  return path + "/";
}

bool HoldsCatalogue(const std::string& directory) {
  if (directory.empty()) return false;
  const std::filesystem::path dir(directory);
  if (IsFile(dir / "FONTLIST.IDX")) return true;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (EqualsIgnoringAsciiCase(it->path().filename().string(), "FONTLIST.IDX") && IsFile(it->path()))
      return true;
  return false;
}

std::string UserDataDirectory() {
  std::filesystem::path data;
  // A relative XDG_DATA_HOME is invalid and therefore ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
    data = xdg;
  else if (const std::filesystem::path home = HomeDirectory(); home.is_absolute())
    data = home / ".local/share";
  else
    return {};
  return NormaliseDataDirectory((data / "zorbalin" / kDefaultDataDirName).string());
}

TDataDirectoryLocation LocateDataDirectory(const TDataDirectoryOptions& options) {
  TProfile& profile = options.profile ? *options.profile : Profile1();
  TDataDirectoryLocation result;
  auto look = [&result](const std::string& dir) {
    result.directory = dir;
    if (std::find(result.tried.begin(), result.tried.end(), dir) == result.tried.end())
      result.tried.push_back(dir);
    result.found = HoldsCatalogue(dir);
    return result.found;
  };

  profile.SetDefaultText("");
  profile.SetEntry("DataDir");
  // Whole: a longer path cut to the settings' 255 bytes names another place.
  const std::string stored = profile.UncutText();
  if (!stored.empty() && look(NormaliseDataDirectory(stored))) return result;

  const std::string programDir =
      options.programDirectory.empty() ? ExecutableDirectory()
                                       : NormaliseDataDirectory(options.programDirectory);
  const std::string besideProgram = programDir + kDefaultDataDirName + "/";
  if (options.beforeSwitch) options.beforeSwitch();
  if (look(besideProgram)) {
    // Only an empty setting is filled in: a stored directory that cannot be
    // reached now (a disk not mounted) is the user's choice and is tried
    // again at the next start. A path longer than a setting holds would be
    // stored cut, naming another place, so it is not stored.
    if (stored.empty() && besideProgram.size() <= kMaxTextLength) {
      profile.SetEntry("DataDir");
      profile.SetText(besideProgram);
    }
    return result;
  }
  // Found without the setting at every start, so not written to DataDir.
  std::vector<std::string> others;
  for (const std::string& dir : {options.userDirectory, options.installedDirectory})
    if (!dir.empty()) others.push_back(NormaliseDataDirectory(dir));
  const auto lookAtOthers = [&] { return std::any_of(others.begin(), others.end(), look); };
  if (lookAtOthers()) return result;
  while (options.askForMedium && !result.found) {
    if (!options.askForMedium()) break;
    if (!look(besideProgram)) lookAtOthers();
  }
  return result;
}

}  // namespace zor
