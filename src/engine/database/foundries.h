#pragma once
#include <string>
#include <vector>

namespace zor {

class TextTable;

// One foundry: its code and name.
struct FoundryRow {
  std::string code;
  std::string name;
  friend bool operator==(const FoundryRow&, const FoundryRow&) = default;
};

// Foundry code table (texts 100.., ended by a row starting "---") and
// foundry picture list (texts 300.., ended by an empty text). Codes and
// names the table lacks are then looked up among the open database's rows
// (UseDatabaseFoundries); the table wins where both know a code or name.
std::string FoundryName(const std::string& code, const TextTable& texts);
std::string FoundryCode(const std::string& name, const TextTable& texts);
std::string FoundrySuffix(const std::string& code, const TextTable& texts);  // " (Name)" or ""
std::string FoundryPictureName(const std::string& displayName, const TextTable& texts);

// Against the built-in table.
std::string FoundryName(const std::string& code);
std::string FoundryCode(const std::string& name);
std::string FoundrySuffix(const std::string& code);
std::string FoundryPictureName(const std::string& displayName);

// The rows of the code table, in table order, up to its end marker.
std::vector<FoundryRow> FoundryTableRows(const TextTable& texts);

// The foundries the open database adds to the code table (its FOUNDRIES.TXT,
// see foundry_registry.h), consulted by every look-up above after the
// table. Process-wide like the built-in table, set where a database is
// opened; none until then, as for a database without the file. Safe to
// call while other threads look up.
void UseDatabaseFoundries(std::vector<FoundryRow> rows);
std::vector<FoundryRow> DatabaseFoundries();

}  // namespace zor
