/*
 * Stores patterns of installed fonts in a database, one entry of the font list after another. Run
 * settles the directory, takes the write lock, creates the database if --data was given and there
 * is none, and then calls GenerateFont for each entry. The same lock object is handed to the calls
 * that write, so it has to be taken before them and outlive the loop.
 */
#include "cli/command_factories.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

#include "cli/cli_args.h"
#include "cli/command_support.h"
#include "engine/app/data_directory.h"
#include "engine/core/ascii.h"
#include "engine/core/errors.h"
#include "engine/core/text_encoding.h"
#include "engine/database/catalogue_search.h"
#include "engine/database/database.h"
#include "engine/generator/database_creation.h"
#include "engine/generator/font_list.h"
#include "engine/generator/pattern_generator.h"
#include "platform/fonts/font_catalog.h"
#include "platform/fonts/ft_rasteriser.h"

namespace zor::cli {
namespace {

const char kGenerateHelp[] =
    "usage: zorbalin-cli generate [--data DIR] [--wait] ENTRY...\n"
    "\n"
    "Runs the pattern generator for each entry of the installed-font list (as\n"
    "'fonts' prints them, e.g. \"DejaVu Sans <bol>\"), with foundry code PRI and\n"
    "picture number 1. A directory without a database gets a new, empty one.\n"
    "While another program writes the database, generate fails; with --wait it\n"
    "waits until the other writer is done.\n";

class GenerateCommand : public Command {
 public:
  explicit GenerateCommand(const std::vector<std::string>& args) {
    const ParsedArgs a = ParseArgs("generate", args, {{"--data", true, false}, {"--wait", false, false}});
    help_ = a.flag("--help");
    if (help_) return;
    Require(!a.positional.empty(), "generate needs at least one ENTRY of the installed-font list");
    entries_ = a.positional;
    data_ = a.value("--data");
    wait_ = a.flag("--wait");
  }
  int Run(std::ostream& out, std::ostream& err) override {
    if (help_) {
      out << kGenerateHelp;
      return 0;
    }
    // A directory given with --data is not required to hold a catalogue, because EnsureDatabase
    // may create one there. Without --data an existing database must be found, or
    // ResolveDataDirectory throws.
    const std::string dir = data_ ? NormaliseDataDirectory(*data_) : ResolveDataDirectory(std::nullopt);
    TDatabase db(dir);
    // One writer at a time; the lock is held for the whole command.
    const TDatabaseWriteLock lock = LockDatabaseForWriting(dir, WaitPolicy(wait_, err));
    if (data_) EnsureDatabase(db, lock);
    auto rasteriser = MakeFreeTypeRasteriser();
    int failed = 0;
    for (const std::string& text : entries_) {
      TFontEntry entry = FontEntryFromListEntry(text);
      // A name typed in other letter case is the installed family: it is
      // catalogued under the family's own spelling.
      const int face = FindInstalledFace(InstalledFaces(), entry.Name, entry.Style);
      // A negative index means no installed face was found; the entry then goes to GenerateFont as
      // typed.
      if (face >= 0) {
        const std::string& family = InstalledFaces()[std::size_t(face)].family;
        // The spelling is adopted just when the names differ in nothing but letter case: "dejavu
        // sans" becomes "DejaVu Sans", but a face of another family does not rename the entry.
        if (EqualsIgnoringAsciiCase(family, entry.Name))
          entry.Name = family;
      }
      // A ZorError costs this entry alone: it is reported under the text as typed, counted, and
      // the loop goes on. Other exceptions end the command.
      try {
        const std::int32_t number = GenerateFont(db, entry, *rasteriser, nullptr, lock);
        out << DisplayText(EntryTitle(entry)) << ": font " << number << "\n";
      } catch (const ZorError& e) {
        err << "zorbalin-cli: " << text << ": " << e.what() << "\n";
        ++failed;
      }
    }
    // One failed entry is enough for exit code 1, even if the others were stored.
    return failed ? 1 : 0;
  }

 private:
  bool help_ = false;
  std::vector<std::string> entries_;
  std::optional<std::string> data_;
  bool wait_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeGenerateCommand(const std::vector<std::string>& args) {
  return std::make_unique<GenerateCommand>(args);
}

}  // namespace zor::cli
