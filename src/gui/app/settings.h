#pragma once
#include <cstdint>
#include <string>

namespace zor {

// The program's settings section (Profile1): one key read or written.
std::string ReadSetting(const std::string& key, const std::string& defaultText = "");
std::int32_t ReadSettingValue(const std::string& key, const std::string& defaultText);
void WriteSetting(const std::string& key, const std::string& value);

}  // namespace zor
