/*
 * Chooses the command for a command line and supplies the overall usage and version texts.
 * ParseCommandLine looks at the first word and hands the rest to that command's factory, while
 * help and version become a TextCommand, so the caller can run each result in the same way.
 * Nothing is printed until Run is called.
 */
#include "cli/commands.h"

#include <ostream>

#include "cli/cli_args.h"
#include "cli/command_factories.h"
#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "platform/install/install_layout.h"

namespace zor::cli {
namespace {

// Ends in the middle of a sentence on purpose: UsageText appends the installed directory, a full
// stop and the exit codes.
const char kUsage[] =
    "usage: zorbalin-cli COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  identify IMAGE [--mark X,Y[+X,Y...]=C ... | --text TEXT]\n"
    "           [--threshold auto|otsu|sauvola|N] [--deskew auto|off]\n"
    "           [--features binary|grey] [--data DIR] [--json] [--hits N] [--conclusion N]\n"
    "                      identify the typeface of characters on a scanned page;\n"
    "                      without --mark and --text the characters are read (OCR)\n"
    "  catalogue [--data DIR] [--search TEXT] [--json]\n"
    "                      list the fonts of a database, or those a search finds\n"
    "  fonts [--truetype]  list the installed fonts as the generator offers them\n"
    "  generate [--data DIR] [--wait] ENTRY...\n"
    "                      store the patterns of installed fonts in the database\n"
    "  build-database DIR [--family PATTERN]... [--files-from LIST] [--jobs N]\n"
    "           [--verbose] [--wait]\n"
    "                      create a database from the installed fonts\n"
    "\n"
    "  zorbalin-cli COMMAND --help   describes one command\n"
    "  zorbalin-cli --version        prints the version\n"
    "\n"
    "Without --data the database is the one start-up finds, the first of: the\n"
    "DataDir setting, ZORDATA beside the program, $XDG_DATA_HOME/zorbalin/ZORDATA\n"
    "(by default ~/.local/share/zorbalin/ZORDATA), the installed\n";

const char kExitCodes[] = "Exit codes: 0 success, 1 failure, 2 wrong usage.\n";


class TextCommand : public Command {
 public:
  explicit TextCommand(std::string text) : text_(std::move(text)) {}
  int Run(std::ostream& out, std::ostream&) override {
    out << text_;
    return 0;
  }

 private:
  std::string text_;
};

// The version comes from the built-in text table; trailing blanks are cut so that none stand
// before the line break.
std::string VersionText() {
  std::string version = TextTable::Builtin().Text(text::kVersion);
  while (!version.empty() && version.back() == ' ') version.pop_back();
  return "zorbalin-cli " + version + "\n";
}

}  // namespace

std::string UsageText() {
  std::string installed = InstalledDataDirectory();
  // The placeholder ends in a slash like a real directory, since the next step removes one
  // character from either. It also keeps pop_back from being called on an empty string, which is
  // undefined.
  if (installed.empty()) installed = "<datadir>/zorbalin/ZORDATA/";
  installed.pop_back();
  return kUsage + installed + ".\n" + kExitCodes;
}

std::unique_ptr<Command> ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("no command given");
  const std::string& name = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (name == "--help" || name == "-h" || name == "help") {
    // "help fonts" is parsed again as "fonts --help", so each command describes itself and an
    // unknown name gives the usual error. "help help" goes round twice, by way of "--help --help",
    // and ends at the usage text.
    if (name == "help" && !rest.empty()) return ParseCommandLine({rest[0], "--help"});
    return std::make_unique<TextCommand>(UsageText());
  }
  if (name == "--version") return std::make_unique<TextCommand>(VersionText());
  // The factories receive the arguments without the command name and parse them while
  // constructing, so a misuse found there is thrown before Run.
  if (name == "identify") return MakeIdentifyCommand(rest);
  if (name == "catalogue" || name == "catalog") return MakeCatalogueCommand(rest);
  if (name == "fonts") return MakeFontsCommand(rest);
  if (name == "generate") return MakeGenerateCommand(rest);
  if (name == "build-database") return MakeBuildDatabaseCommand(rest);
  throw UsageError("unknown command '" + name + "'");
}

}  // namespace zor::cli
