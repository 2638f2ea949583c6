/*
 * Turns a subcommand's raw arguments into positionals, flags and option values, checked against
 * the rules the command passes in. Misuse is thrown as UsageError during the scan, so a caller
 * gets either a complete ParsedArgs or none.
 */
#include "cli/cli_args.h"

#include <cerrno>
#include <cstdlib>

namespace zor::cli {

std::optional<std::string> ParsedArgs::value(const std::string& name) const {
  const auto it = values_.find(name);
  if (it == values_.end() || it->second.empty()) return std::nullopt;
  return it->second.back();
}

std::vector<std::string> ParsedArgs::values(const std::string& name) const {
  const auto it = values_.find(name);
  return it == values_.end() ? std::vector<std::string>{} : it->second;
}

ParsedArgs ParseArgs(const std::string& command, const std::vector<std::string>& args,
                     const std::vector<OptionRule>& rules) {
  ParsedArgs out;
  auto find = [&rules](const std::string& name) -> const OptionRule* {
    for (const auto& s : rules)
      if (s.name == name) return &s;
    return nullptr;
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is too short to be an option and counts as a positional, as does everything after
    // "--".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      out.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      out.flags_["--help"] = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> inlineValue;
    // Splits at the first '=', so "--search=a=b" yields the value "a=b". "--search=" yields an
    // empty value, which still counts as given.
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    const OptionRule* s = find(name);
    if (!s) throw UsageError(command + ": unknown option " + name);
    if (!s->takesValue) {
      if (inlineValue) throw UsageError(command + ": " + name + " takes no value");
      out.flags_[name] = true;
      continue;
    }
    std::string value;
    if (inlineValue) {
      value = *inlineValue;
    } else {
      if (i + 1 >= args.size()) throw UsageError(command + ": " + name + " needs a value");
      // Takes the next argument as it stands, even one starting with a dash, and moves i so that
      // the loop does not read it again.
      value = args[++i];
    }
    // The lookup creates an empty list on first use, so a non-empty list means the option came
    // earlier.
    auto& list = out.values_[name];
    if (!s->repeatable && !list.empty())
      throw UsageError(command + ": " + name + " given more than once");
    list.push_back(value);
  }
  return out;
}

int ParseIntOption(const std::string& option, const std::string& text, int min, int max) {
  const std::string range = std::to_string(min) + " to " + std::to_string(max);
  // Refuses what strtol would let through, such as leading blanks. Misplaced signs like "1-2" pass
  // here and fail below, because end stops at the '-'.
  if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos)
    throw UsageError(option + " needs a whole number from " + range + ", not '" + text + "'");
  // strtol sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < min || v > max)
    throw UsageError(option + " needs a whole number from " + range + ", not '" + text + "'");
  return static_cast<int>(v);
}

}  // namespace zor::cli
