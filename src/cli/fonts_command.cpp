/*
 * Lists the installed fonts as lines supplied by the font catalogue, with one flag choosing
 * between TrueType and the other scalable fonts. No database is involved, so there is no directory
 * to resolve.
 */
#include "cli/command_factories.h"

#include <ostream>

#include "cli/cli_args.h"
#include "cli/command_support.h"
#include "platform/fonts/font_catalog.h"

namespace zor::cli {
namespace {

const char kFontsHelp[] =
    "usage: zorbalin-cli fonts [--truetype]\n"
    "\n"
    "Lists the installed scalable fonts as the generator window does: each family,\n"
    "then each of its styles with its style mark. Without --truetype the fonts\n"
    "other than TrueType, with it only the TrueType fonts.\n";

class FontsCommand : public Command {
 public:
  explicit FontsCommand(const std::vector<std::string>& args) {
    const ParsedArgs a = ParseArgs("fonts", args, {{"--truetype", false, false}});
    help_ = a.flag("--help");
    // help_ is part of the condition, so "fonts x --help" still shows the help, whereas "fonts x"
    // is a misuse. Unknown options are refused earlier, in ParseArgs.
    Require(help_ || a.positional.empty(), "fonts takes no arguments");
    trueType_ = a.flag("--truetype");
  }
  int Run(std::ostream& out, std::ostream&) override {
    if (help_) {
      out << kFontsHelp;
      return 0;
    }
    for (const auto& line : InstalledFontListLines(trueType_)) out << line << "\n";
    return 0;
  }

 private:
  bool help_ = false;
  bool trueType_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeFontsCommand(const std::vector<std::string>& args) {
  return std::make_unique<FontsCommand>(args);
}

}  // namespace zor::cli
