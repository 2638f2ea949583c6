#pragma once
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace zor::cli {

// One factory per subcommand, each in its own file; the arguments are those
// after the command's name. Each throws UsageError for a misuse.
std::unique_ptr<Command> MakeIdentifyCommand(const std::vector<std::string>& args);
std::unique_ptr<Command> MakeCatalogueCommand(const std::vector<std::string>& args);
std::unique_ptr<Command> MakeFontsCommand(const std::vector<std::string>& args);
std::unique_ptr<Command> MakeGenerateCommand(const std::vector<std::string>& args);
std::unique_ptr<Command> MakeBuildDatabaseCommand(const std::vector<std::string>& args);

}  // namespace zor::cli
