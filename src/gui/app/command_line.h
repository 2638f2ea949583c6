#pragma once
#include <optional>
#include <string>
#include <vector>

namespace zor {

// The program's usage: its own options; Qt's (-platform, -style ...) are
// taken as Qt documents them.
std::string GuiUsageText();

// What --help (-h) or --version asks for, answered before any window or
// display is needed: the text to print, or nothing when the windows start.
// args are the arguments after the program name; the first of the two
// options found decides.
std::optional<std::string> ConsoleReply(const std::vector<std::string>& args);

}  // namespace zor
