#pragma once
#include <functional>
#include <string>
#include <vector>

namespace zor {

class TProfile;

// The name of the database directory beside the program, and of a newly
// created one.
inline constexpr const char* kDefaultDataDirName = "ZORDATA";

// The directory of the running executable (from /proc/self/exe), with a
// trailing "/"; empty when it cannot be found.
std::string ExecutableDirectory();

// The data directory form of a path: a trailing "/" appended when missing.
std::string NormaliseDataDirectory(const std::string& path);

// The catalogue test: the directory holds a file FONTLIST.IDX (any size),
// its name matched without regard to case.
bool HoldsCatalogue(const std::string& directory);

struct TDataDirectoryOptions {
  // The settings component to read and write DataDir through; null means the
  // program's one instance, section "Zorbalin".
  TProfile* profile = nullptr;
  // Where the program was started from; empty means ExecutableDirectory().
  std::string programDirectory;
  // Called before the search switches to the directory beside the program
  // (the windows close their children and forget the current character).
  std::function<void()> beforeSwitch;
  // Asks for the product medium: true to look again, false to give up.
  // Null: nobody to ask, the search gives up at once.
  std::function<bool()> askForMedium;
  // Looked at after the directory beside the program, in this order; empty
  // ones are passed over. The user's own database (UserDataDirectory()),
  // then the one installed with the program (the platform layer knows
  // where). Neither is ever written to DataDir: the installed one changes
  // with upgrades, and the user's is found without the setting anyway.
  std::string userDirectory;
  std::string installedDirectory;
};

struct TDataDirectoryLocation {
  bool found = false;
  std::string directory;           // with a trailing "/"; the last one tried when not found
  std::vector<std::string> tried;  // every directory looked at, in order, without repeats
};

// The user's database: $XDG_DATA_HOME/zorbalin/ZORDATA/, where an unset,
// empty or relative XDG_DATA_HOME means ~/.local/share (the home as the
// settings find it); empty when no absolute home is known.
std::string UserDataDirectory();

// Finds the font database as start-up does: the settings key DataDir, read
// whole (passed over silently when empty or without a catalogue), then
// ZORDATA beside the program; when that one holds the catalogue and DataDir
// was empty, its path (with the trailing "/") is written to DataDir. A
// stored DataDir is never replaced, so one that cannot be reached now is
// tried again next time. Then the user's and the installed directory of the
// options. Otherwise asks for the medium until one of the directories after
// DataDir holds a catalogue or the question is declined; DataDir is not
// written then.
TDataDirectoryLocation LocateDataDirectory(const TDataDirectoryOptions& options = {});

}  // namespace zor
