/*
 * Translates between foundry codes and names, and finds the picture name for a displayed foundry.
 * The rows of the text table, three code characters followed directly by the name, are searched
 * first; the rows supplied by a database serve only when the table has no match. Those database
 * rows are process-wide state, replaced as a whole under a mutex and read through shared
 * snapshots.
 */
#include "engine/app/text_numbers.h"
#include "engine/database/foundries.h"

#include <memory>
#include <mutex>

#include "engine/app/text_table.h"
#include "engine/core/ascii.h"

namespace zor {

namespace {

constexpr int kNameScanLast = 200;
constexpr int kCodeScanLast = 500;
constexpr int kLastTextNumber = 65535;
// Ends the code table. A font entry's default code is the same string, so the scan stops at this
// row and never returns it as a match.
const std::string kEndMarker = "---";

using Rows = std::vector<FoundryRow>;

// Guards only the pointer: the rows behind it are const, so readers walk them after releasing the
// lock.
std::mutex gRowsMutex;
std::shared_ptr<const Rows> gRows = std::make_shared<const Rows>();

// A snapshot: a database opened meanwhile does not change a look-up halfway.
std::shared_ptr<const Rows> DatabaseRows() {
  const std::lock_guard<std::mutex> lock(gRowsMutex);
  return gRows;
}

// found tells a row with an empty name from no row at all: for a row "ABC" the name is empty but
// found is set, and FoundryName then does not ask the database.
std::string TableName(const std::string& key, const TextTable& texts, bool& found) {
  for (int n = text::kFoundryCodes; n <= kNameScanLast; ++n) {
    const std::string row = texts.Text(n);
    const std::string head = row.substr(0, 3);
    if (head == kEndMarker) break;
    if (head == key) {
      found = true;
      return row.size() > 3 ? row.substr(3) : std::string();
    }
  }
  return {};
}

}  // namespace

std::string FoundryName(const std::string& code, const TextTable& texts) {
  // Only the key is raised to capitals, so rows in the table and the database must hold their
  // codes in capitals to be found.
  const std::string key = AsciiUpper(code);
  bool found = false;
  std::string name = TableName(key, texts, found);
  if (found) return name;
  for (const FoundryRow& r : *DatabaseRows())
    if (r.code == key) return r.name;
  return {};
}

std::string FoundryCode(const std::string& name, const TextTable& texts) {
  for (int n = text::kFoundryCodes; n <= kCodeScanLast; ++n) {
    const std::string row = texts.Text(n);
    const std::string head = row.substr(0, 3);
    if (head == kEndMarker) break;
    if (EqualsIgnoringAsciiCase(row.size() > 3 ? row.substr(3) : std::string(), name)) return head;
  }
  for (const FoundryRow& r : *DatabaseRows())
    if (EqualsIgnoringAsciiCase(r.name, name)) return r.code;
  return {};
}

std::string FoundrySuffix(const std::string& code, const TextTable& texts) {
  const std::string name = FoundryName(code, texts);
  return name.empty() ? std::string() : " (" + name + ")";
}

std::string FoundryPictureName(const std::string& displayName, const TextTable& texts) {
  // Rows have the form shown;picture, so "Name;PIC" gives "PIC" for "Name". The first empty row
  // ends the scan, so the rows must follow one another without gaps, and the comparison is
  // case-sensitive.
  for (int n = text::kFoundryPictures; n <= kLastTextNumber; ++n) {
    const std::string row = texts.Text(n);
    if (row.empty()) break;
    const std::size_t semi = row.find(';');
    const std::string shown = row.substr(0, semi);
    if (shown == displayName) return semi == std::string::npos ? std::string() : row.substr(semi + 1);
  }
  return {};
}

std::string FoundryName(const std::string& code) { return FoundryName(code, TextTable::Builtin()); }
std::string FoundryCode(const std::string& name) { return FoundryCode(name, TextTable::Builtin()); }
std::string FoundrySuffix(const std::string& code) { return FoundrySuffix(code, TextTable::Builtin()); }
std::string FoundryPictureName(const std::string& displayName) {
  return FoundryPictureName(displayName, TextTable::Builtin());
}

std::vector<FoundryRow> FoundryTableRows(const TextTable& texts) {
  std::vector<FoundryRow> rows;
  for (int n = text::kFoundryCodes; n <= kCodeScanLast; ++n) {
    const std::string row = texts.Text(n);
    // A gap in the numbering is passed over here; only the end marker or the last number stops the
    // scan.
    if (row.empty()) continue;
    const std::string head = row.substr(0, 3);
    if (head == kEndMarker) break;
    rows.push_back({head, row.size() > 3 ? row.substr(3) : std::string()});
  }
  return rows;
}

// Replaces the previous rows entirely, so an empty vector removes them. A look-up already running
// keeps its old snapshot alive until it finishes.
void UseDatabaseFoundries(std::vector<FoundryRow> rows) {
  auto next = std::make_shared<const Rows>(std::move(rows));
  const std::lock_guard<std::mutex> lock(gRowsMutex);
  gRows = std::move(next);
}

// Hands out a copy, which the caller may change or keep without affecting later look-ups.
std::vector<FoundryRow> DatabaseFoundries() { return *DatabaseRows(); }

}  // namespace zor
