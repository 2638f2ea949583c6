/*
 * Reads and writes single keys of the profile and translates the identification settings to and
 * from their stored words. Reading and writing both go through Keyed, which sets the key and
 * default first. Storing the settings and applying them to a session are separate steps, so a
 * caller that wants both must make both calls.
 */
#include "gui/app/settings.h"

#include "engine/core/ascii.h"
#include "engine/app/profile.h"
#include "engine/identify/identification_session.h"

namespace zor {

namespace {
// The key and default are state of the profile object, so the callers use the returned reference
// at once, before another call can select a different key.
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

namespace {
constexpr const char* kRefineKey = "Refine";
constexpr const char* kFeaturesKey = "Features";
}  // namespace

TIdentifySettings ReadIdentifySettings() {
  TIdentifySettings s;
  // Just the exact text "1" turns refining on; "true" or "01" reads as off.
  s.refine = ReadSetting(kRefineKey, "0") == "1";
  // Only "binary" turns grey measuring off: an unknown word keeps the default.
  s.greyFeatures = AsciiLower(ReadSetting(kFeaturesKey, "grey")) != "binary";
  return s;
}

// Writes the same words that ReadIdentifySettings tests for, so a stored value reads back
// unchanged.
void WriteIdentifySettings(const TIdentifySettings& settings) {
  WriteSetting(kRefineKey, settings.refine ? "1" : "0");
  WriteSetting(kFeaturesKey, settings.greyFeatures ? "grey" : "binary");
}

void ApplyIdentifySettings(const TIdentifySettings& settings, TIdentificationSession& session) {
  session.SetRefine(settings.refine);
  session.SetFeatureMode(settings.greyFeatures ? TFeatureMode::Grey : TFeatureMode::Binary);
}

}  // namespace zor
