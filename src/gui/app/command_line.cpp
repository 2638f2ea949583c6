/*
 * Turns --help, -h and --version into text for the caller to print; other arguments yield nothing.
 */
#include "gui/app/command_line.h"

#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"

namespace zor {
namespace {

std::string VersionText() {
  // Trailing blanks of the table entry are cut: "2.0  " would print as "zorbalin 2.0".
  std::string version = TextTable::Builtin().Text(text::kVersion);
  while (!version.empty() && version.back() == ' ') version.pop_back();
  return "zorbalin " + version + "\n";
}

}  // namespace

std::string GuiUsageText() {
  return "usage: zorbalin [--generator] [Qt options]\n"
         "\n"
         "Identifies the typeface of characters marked on a scanned page.\n"
         "\n"
         "  --generator   opens the database generator window at start\n"
         "  --help, -h    prints this text\n"
         "  --version     prints the version\n"
         "\n"
         "Without windows, for scripts: zorbalin-cli --help.\n";
}

std::optional<std::string> ConsoleReply(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    // Whatever follows -- is no longer an option: "-- --help" returns nothing, while "--version
    // --help" returns the version.
    if (a == "--") break;
    if (a == "--help" || a == "-h") return GuiUsageText();
    if (a == "--version") return VersionText();
  }
  return std::nullopt;
}

}  // namespace zor
