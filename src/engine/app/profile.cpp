/*
 * Finds the settings directory and reads or writes one key as text, truth value or 32-bit number.
 * The setters choose file, section, key and default, and later calls use whatever was set last, so
 * code sharing Profile1 must set its entry before it reads or writes. State and Value convert what
 * Text returns; SetState and SetValue go through SetText.
 */
#include "engine/app/profile.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/app/ini_file.h"
#include "engine/app/text_table.h"
#include "engine/core/ascii.h"

namespace zor {

namespace {

const char* NonEmptyEnv(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? v : nullptr;
}

}  // namespace

std::filesystem::path HomeDirectory() {
  if (const char* home = NonEmptyEnv("HOME")) return home;
  std::vector<char> buffer(16384);
  passwd pw{};
  passwd* result = nullptr;
  // A return of 0 with a null result means the user has no entry. The strings of pw lie in buffer,
  // so pw_dir must become a path before the function returns.
  if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result &&
      result->pw_dir && *result->pw_dir)
    return result->pw_dir;
  return ".";
}

std::filesystem::path SettingsDirectory() {
  if (const char* dir = NonEmptyEnv("ZORBALIN_CONFIG_DIR")) return dir;
  // A relative XDG_CONFIG_HOME is invalid and therefore ignored.
  if (const char* xdg = NonEmptyEnv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
    return std::filesystem::path(xdg) / "zorbalin";
  return HomeDirectory() / ".config" / "zorbalin";
}

TProfile::TProfile() = default;

void TProfile::SetDefaultText(const std::string& text) { default_ = CutText(text); }
void TProfile::SetEntry(const std::string& key) { entry_ = CutText(key); }
void TProfile::SetFileName(const std::string& name) { file_ = CutText(name); }
void TProfile::SetSection(const std::string& section) { section_ = CutText(section); }

std::filesystem::path TProfile::FilePath() const {
  const std::filesystem::path name(file_);
  return name.is_absolute() ? name : SettingsDirectory() / name;
}

std::string TProfile::Text() {
  if (section_.empty() || entry_.empty() || file_.empty()) {
    text_.clear();
    return text_;
  }
  // The default stands in for a missing key or an unreadable file, but not for a key that is
  // present with an empty value: that reads as empty text.
  const std::optional<std::string> value = ReadIniValue(FilePath(), section_, entry_);
  text_ = CutText(value ? *value : default_);
  return text_;
}

std::string TProfile::UncutText() const {
  if (section_.empty() || entry_.empty() || file_.empty()) return {};
  const std::optional<std::string> value = ReadIniValue(FilePath(), section_, entry_);
  return value ? *value : default_;
}

void TProfile::SetText(const std::string& value) {
  if (section_.empty() || entry_.empty() || file_.empty()) return;
  // Cut before writing, so that text_ and the file hold the same text.
  std::string text(CutText(value));
  if (WriteIniValue(FilePath(), section_, entry_, text)) text_ = std::move(text);
}

bool TProfile::State() { return ProfileTextIsTrue(Text()); }

void TProfile::SetState(bool value) { SetText(value ? "True" : "False"); }

std::int32_t TProfile::Value() { return ProfileTextToValue(Text()); }

void TProfile::SetValue(std::int32_t value) { SetText(std::to_string(value)); }

TProfile& Profile1() {
  static TProfile profile = [] {
    TProfile p;
    p.SetSection("Zorbalin");
    return p;
  }();
  return profile;
}

bool ProfileTextIsTrue(const std::string& text) {
  if (text == "1") return true;
  const std::string upper = AsciiUpper(text);
  return upper == "TRUE" || upper == "YES";
}

std::int32_t ProfileTextToValue(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const std::size_t firstDigit = i;
  // Accumulate as a negative number so that the most negative value fits.
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') break;
    value = value * 10 - (c - '0');
    // Stops long before 64 bits could overflow. Since i has not moved past this digit, the length
    // test below fails as well.
    if (value < -std::int64_t{2147483648}) break;
  }
  // "-2147483648" passes, while "2147483648" is one too large and fails. A lone sign has no digit,
  // and trailing text as in "12 " leaves i short of the end.
  const bool valid = i == text.size() && i > firstDigit &&
                     (negative ? value >= -std::int64_t{2147483648} : value >= -std::int64_t{2147483647});
  // Text that is no number still counts as a truth value: "Yes" gives 1, "12 " gives 0.
  if (!valid) return ProfileTextIsTrue(text) ? 1 : 0;
  return static_cast<std::int32_t>(negative ? value : -value);
}

}  // namespace zor
