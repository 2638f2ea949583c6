/*
 * Helpers shared by the subcommands: argument checks, finding the database, reading settings,
 * loading pictures without decoder chatter, and the policy for a locked database. Misuse is
 * reported as UsageError and a database that cannot be found as ZorError, which lead to different
 * exit codes.
 */
#include "cli/command_support.h"

#include <fcntl.h>
#include <unistd.h>

#include "cli/cli_args.h"
#include "engine/app/data_directory.h"
#include "engine/app/profile.h"
#include "engine/core/errors.h"
#include "engine/database/foundry_registry.h"
#include "platform/install/install_layout.h"
#include "platform/qt/image_io.h"

namespace zor::cli {

void Require(bool ok, const std::string& message) {
  if (!ok) throw UsageError(message);
}

std::string Joined(const std::vector<std::string>& parts, const std::string& sep) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : sep) + p;
  return out;
}

std::string ResolveDataDirectory(const std::optional<std::string>& given) {
  // An explicit directory is the sole candidate: if it holds no catalogue the call fails instead
  // of falling back to the search below.
  if (given) {
    const std::string dir = NormaliseDataDirectory(*given);
    if (!HoldsCatalogue(dir))
      throw ZorError("no font database in " + dir + " (it holds no FONTLIST.IDX)");
    UseFoundriesOf(dir);
    return dir;
  }
  TDataDirectoryOptions options;
  options.userDirectory = UserDataDirectory();
  options.installedDirectory = InstalledDataDirectory();
  const TDataDirectoryLocation where = LocateDataDirectory(options);
  if (!where.found)
    throw ZorError("no font database found: looked for FONTLIST.IDX in " +
                   Joined(where.tried, " and ") + " (setting DataDir in " +
                   Profile1().FilePath().string() +
                   ", then ZORDATA beside the program, the user's and the installed one); use --data DIR");
  // The database's own foundries name its fonts in every text from now on.
  UseFoundriesOf(where.directory);
  return where.directory;
}

int SettingValue(const char* key, const char* fallback) {
  // Value() takes no arguments and answers from the profile's current state, so the fallback and
  // the key must be set first. Profile1() is shared, and both stay set afterwards.
  TProfile& p = Profile1();
  p.SetDefaultText(fallback);
  p.SetEntry(key);
  return p.Value();
}

namespace {

// Some decoders (libpng) print their complaints straight to stderr; while a
// picture is read stderr goes nowhere.
class QuietStderr {
 public:
  // Without a saved copy stderr could not be restored, so a failed dup leaves it untouched. After
  // dup2 descriptor 2 refers to /dev/null by itself, and the opened one can be closed.
  QuietStderr() : saved_(::dup(2)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  // A copy would restore and close the same saved descriptor a second time.
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

}  // namespace

Picture LoadPictureQuietly(const std::string& path) {
  // Restored on leaving the scope, also when LoadPicture throws, so the caller can report the
  // error on a working stderr. Descriptor 2 belongs to the whole process, so other threads are
  // silenced meanwhile.
  QuietStderr quiet;
  return LoadPicture(path);
}

void WriteRect(JsonWriter& j, const TRect& r) {
  j.beginArray().value(r.Left).value(r.Top).value(r.Right).value(r.Bottom).endArray();
}

WriteLockPolicy WaitPolicy(bool wait, std::ostream& err) {
  WriteLockPolicy policy;
  policy.wait = wait;
  // Holds err by reference, so the policy must not outlive the stream. The flush shows the message
  // before the wait begins.
  policy.onWait = [&err](const std::string& dir) {
    err << "zorbalin-cli: waiting for another writer of " << dir << " ...\n" << std::flush;
  };
  return policy;
}

}  // namespace zor::cli
