#pragma once
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace zor::cli {

// One subcommand, parsed and ready to run. Run returns the exit code of a
// normal end (0, or 1 when part of the work failed and was reported); it
// throws UsageError for a misuse found late and ZorError / std::exception for
// a failure, which main turns into exit codes 2 and 1.
class Command {
 public:
  virtual ~Command() = default;
  virtual int Run(std::ostream& out, std::ostream& err) = 0;
};

// The command for the arguments after the program name. Throws UsageError.
std::unique_ptr<Command> ParseCommandLine(const std::vector<std::string>& args);

// The overall usage text.
std::string UsageText();

}  // namespace zor::cli
