#include <string>

#include "engine/app/ini_file.h"
#include "fuzz_entries.h"
#include "fuzz_support.h"

using namespace zor;
using namespace zor::fuzz;

// Input: a mode byte (bit 0: also through a file on disk), section, key and
// value separated by 0xFF bytes, then the file.
int ZorFuzzIniFile(const std::uint8_t* data, std::size_t size) {
  InputReader in(data, size);
  const bool withFiles = in.byte() & 1;
  const std::string section(in.until(0xFF));
  const std::string key(in.until(0xFF));
  const std::string value(in.until(0xFF));
  const std::string_view bytes = in.rest();

  IniFile ini = IniFile::Parse(bytes);
  // A file read and written back unchanged keeps its bytes.
  Check(ini.Serialize() == bytes, "an unchanged file does not serialize to its bytes");
  const auto before = ini.Get(section, key);

  const bool valid = IsValidIniSection(section) && IsValidIniKey(key) && IsValidIniValue(value);
  const bool set = ini.Set(section, key, value);
  Check(set == valid, "Set disagrees with the validity rules");
  const std::string written = ini.Serialize();
  if (!set) {
    Check(written == bytes, "a refused Set changed the file");
    return 0;
  }
  const IniFile again = IniFile::Parse(written);
  Check(again.Serialize() == written, "a written file does not read back to its bytes");
  const auto after = again.Get(section, key);
  // Values lose their outer blanks, as on reading.
  std::string trimmed = value;
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t' || trimmed.back() == '\r'))
    trimmed.pop_back();
  std::size_t lead = 0;
  while (lead < trimmed.size() && (trimmed[lead] == ' ' || trimmed[lead] == '\t')) ++lead;
  trimmed.erase(0, lead);
  Check(after.has_value() && *after == trimmed, "a written value does not read back");
  (void)before;

  // The same through the file functions, replacing the file atomically.
  if (!withFiles) return 0;
  const std::string dir = FreshDirectory("ini");
  const std::string path = dir + "zorbalin.ini";
  WriteBytes(path, bytes);
  Check(WriteIniValue(path, section, key, value).ok(), "WriteIniValue refused a valid write");
  Check(ReadBytes(path) == written, "WriteIniValue wrote other bytes than the model");
  const auto read = ReadIniValue(path, section, key);
  Check(read.has_value() && *read == trimmed, "ReadIniValue does not return the written value");
  return 0;
}
