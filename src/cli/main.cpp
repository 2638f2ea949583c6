#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "cli/cli_args.h"
#include "cli/commands.h"

namespace {

// Messages go out on one line, whatever the text they carry.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    auto command = zor::cli::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    return command->Run(std::cout, std::cerr);
  } catch (const zor::cli::UsageError& e) {
    std::cerr << "zorbalin-cli: " << OneLine(e.what()) << " (try --help)\n";
    return 2;
  } catch (const std::bad_alloc&) {
    // Its own text says nothing to a user.
    std::cerr << "zorbalin-cli: there is not enough memory to finish the command\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "zorbalin-cli: " << OneLine(e.what()) << "\n";
    return 1;
  }
}
