#pragma once
#include <cstdint>
#include <string>

namespace zor {

// The program's settings section (Profile1): one key read or written.
std::string ReadSetting(const std::string& key, const std::string& defaultText = "");
std::int32_t ReadSettingValue(const std::string& key, const std::string& defaultText);
void WriteSetting(const std::string& key, const std::string& value);

class TIdentificationSession;

// How the windows identify beyond the report's numbers, kept in the
// settings: "Refine" (exactly 1: near ties ordered by the glyphs' proportions;
// default 0) and "Features" (grey: characters of a grey page made black
// and white are measured on its grey levels, the default; binary: counted
// in black and white).
struct TIdentifySettings {
  bool refine = false;
  bool greyFeatures = true;
  friend bool operator==(const TIdentifySettings&, const TIdentifySettings&) = default;
};
TIdentifySettings ReadIdentifySettings();
void WriteIdentifySettings(const TIdentifySettings& settings);
void ApplyIdentifySettings(const TIdentifySettings& settings, TIdentificationSession& session);

}  // namespace zor
