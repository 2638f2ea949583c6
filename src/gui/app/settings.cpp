#include "gui/app/settings.h"

#include "engine/app/profile.h"

namespace zor {

namespace {
TProfile& Keyed(const std::string& key, const std::string& defaultText) {
  TProfile& p = Profile1();
  p.SetEntry(key);
  p.SetDefaultText(defaultText);
  return p;
}
}  // namespace

std::string ReadSetting(const std::string& key, const std::string& defaultText) {
  return Keyed(key, defaultText).Text();
}

std::int32_t ReadSettingValue(const std::string& key, const std::string& defaultText) {
  return Keyed(key, defaultText).Value();
}

void WriteSetting(const std::string& key, const std::string& value) {
  Keyed(key, "").SetText(value);
}

}  // namespace zor
