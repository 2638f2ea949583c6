#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "engine/core/bmp_file.h"
#include "engine/core/errors.h"
#include "engine/core/mono_bitmap.h"
#include "fuzz_entries.h"
#include "fuzz_support.h"

using namespace zor;
using namespace zor::fuzz;

namespace {

// A small page with an "H" and an "o", written once per process.
const std::string& PagePath() {
  static const std::string path = [] {
    MonoBitmap page(56, 40);
    page.fillRect(8, 8, 12, 31, true);   // left stem
    page.fillRect(17, 8, 21, 31, true);  // right stem
    page.fillRect(8, 18, 21, 21, true);  // bar
    page.fillRect(30, 14, 47, 31, true);  // the ring of the "o"
    page.fillRect(34, 18, 43, 27, false);
    const std::string p = FreshDirectory("page") + "page.bmp";
    WriteBytes(p, EncodeMonoBmp(page));
    return p;
  }();
  return path;
}

std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
    if (e.is_regular_file()) files[e.path().string()] = ReadBytes(e.path().string());
  return files;
}

}  // namespace

// Input: a flags byte (bit 0 JSON output, bits 1-2 which pattern files are in
// the values form, bits 3-7 the listed hits), the catalogue length (16 bits)
// and bytes, then the "H" and the "o" pattern files, each as a 16-bit length
// and its bytes.
int ZorFuzzIdentify(const std::uint8_t* data, std::size_t size) {
  if (!std::getenv("ZORBALIN_CONFIG_DIR")) ::setenv("ZORBALIN_CONFIG_DIR", FreshDirectory("config").c_str(), 1);
  InputReader in(data, size);
  const std::uint8_t flags = in.byte();
  const std::string_view catalogue = in.bytes(in.u16());
  const std::string_view patternH = in.bytes(in.u16());
  const std::string_view patternO = in.bytes(in.u16());

  const std::string dir = FreshDirectory("database");
  std::filesystem::create_directories(dir + "DTA");
  WriteBytes(dir + "FONTLIST.IDX", catalogue);
  WriteBytes(dir + ((flags & 2) ? "DTA/a7" : "DTA/c7"), patternH);      // "H"
  WriteBytes(dir + ((flags & 4) ? "DTA/a40" : "DTA/c40"), patternO);    // "o"
  const auto before = Snapshot(dir);

  std::vector<std::string> args = {"identify", PagePath(), "--mark", "9,10=H", "--mark", "31,20=o",
                                   "--data", dir, "--hits", std::to_string(1 + (flags >> 3)),
                                   "--conclusion", "6"};
  if (flags & 1) args.push_back("--json");
  std::ostringstream out, err;
  try {
    const auto command = zor::cli::ParseCommandLine(args);
    command->Run(out, err);
  } catch (const zor::cli::UsageError&) {
    Fail("identify refused its own arguments");
  } catch (const ZorError& e) {
    Check(e.what()[0] != '\0', "empty error message");
  }
  Check(Snapshot(dir) == before, "identify changed the database");
  return 0;
}
