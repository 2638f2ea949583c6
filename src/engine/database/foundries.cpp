#include "engine/database/foundries.h"

#include "engine/app/text_table.h"
#include "engine/core/ascii.h"

namespace zor {

namespace {

constexpr int kCodeTableFirst = 100;
constexpr int kNameScanLast = 200;
constexpr int kCodeScanLast = 500;
constexpr int kPictureListFirst = 300;
constexpr int kLastTextNumber = 65535;
const std::string kEndMarker = "---";

}  // namespace

std::string FoundryName(const std::string& code, const TextTable& texts) {
  const std::string key = AsciiUpper(code);
  for (int n = kCodeTableFirst; n <= kNameScanLast; ++n) {
    const std::string row = texts.Text(n);
    const std::string head = row.substr(0, 3);
    if (head == kEndMarker) break;
    if (head == key) return row.size() > 3 ? row.substr(3) : std::string();
  }
  return {};
}

std::string FoundryCode(const std::string& name, const TextTable& texts) {
  for (int n = kCodeTableFirst; n <= kCodeScanLast; ++n) {
    const std::string row = texts.Text(n);
    const std::string head = row.substr(0, 3);
    if (head == kEndMarker) return {};
    if (EqualsIgnoringAsciiCase(row.size() > 3 ? row.substr(3) : std::string(), name)) return head;
  }
  return {};
}

std::string FoundrySuffix(const std::string& code, const TextTable& texts) {
  const std::string name = FoundryName(code, texts);
  return name.empty() ? std::string() : " (" + name + ")";
}

std::string FoundryPictureName(const std::string& displayName, const TextTable& texts) {
  for (int n = kPictureListFirst; n <= kLastTextNumber; ++n) {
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

}  // namespace zor
