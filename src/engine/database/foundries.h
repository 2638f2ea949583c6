#pragma once
#include <string>

namespace zor {

class TextTable;

// Foundry code table (texts 100.., ended by a row starting "---") and
// foundry picture list (texts 300.., ended by an empty text).
std::string FoundryName(const std::string& code, const TextTable& texts);
std::string FoundryCode(const std::string& name, const TextTable& texts);
std::string FoundrySuffix(const std::string& code, const TextTable& texts);  // " (Name)" or ""
std::string FoundryPictureName(const std::string& displayName, const TextTable& texts);

// Against the built-in table.
std::string FoundryName(const std::string& code);
std::string FoundryCode(const std::string& name);
std::string FoundrySuffix(const std::string& code);
std::string FoundryPictureName(const std::string& displayName);

}  // namespace zor
