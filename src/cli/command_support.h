#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/json.h"
#include "engine/core/geometry.h"
#include "engine/core/picture.h"
#include "engine/database/write_lock.h"

namespace zor::cli {

// Throws UsageError with the message unless ok.
void Require(bool ok, const std::string& message);

std::string Joined(const std::vector<std::string>& parts, const std::string& sep);

// The database to read: --data as given, or the one start-up would find.
// Throws ZorError naming where it looked when there is none.
std::string ResolveDataDirectory(const std::optional<std::string>& given);

// A numeric setting of the settings section, with its fallback text.
int SettingValue(const char* key, const char* fallback);

// The picture, with whatever the decoders print to stderr kept off the
// terminal; the tool reports a bad picture in its own single line.
Picture LoadPictureQuietly(const std::string& path);

// How a writing command meets another writer of its database: fail, or
// (with --wait) wait, saying so on err first.
WriteLockPolicy WaitPolicy(bool wait, std::ostream& err);

// [left, top, right, bottom]
void WriteRect(JsonWriter& j, const TRect& r);

}  // namespace zor::cli
