#pragma once
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zor::cli {

// A command line the tool cannot make sense of (exit code 2).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct OptionRule {
  std::string name;         // with the dashes: "--data"
  bool takesValue = false;  // "--data DIR" or "--data=DIR"
  bool repeatable = false;
};

// The arguments of one subcommand. Options may come anywhere; "--" ends
// them. "--help" / "-h" are always accepted as a flag.
class ParsedArgs {
 public:
  std::vector<std::string> positional;

  bool flag(const std::string& name) const { return flags_.count(name) != 0; }
  // The value of a single-value option, if given.
  std::optional<std::string> value(const std::string& name) const;
  // Every value of a repeatable option, in order.
  std::vector<std::string> values(const std::string& name) const;

 private:
  friend ParsedArgs ParseArgs(const std::string&, const std::vector<std::string>&,
                              const std::vector<OptionRule>&);
  std::map<std::string, bool> flags_;
  std::map<std::string, std::vector<std::string>> values_;
};

// Throws UsageError naming the command for an unknown option, a missing
// value or a repeated single option.
ParsedArgs ParseArgs(const std::string& command, const std::vector<std::string>& args,
                     const std::vector<OptionRule>& rules);

// A decimal integer in [min, max]; UsageError naming the option otherwise.
int ParseIntOption(const std::string& option, const std::string& text, int min, int max);

}  // namespace zor::cli
