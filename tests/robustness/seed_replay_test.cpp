// Every seed of fuzz/corpus replayed through the entry function its fuzz
// target drives, so an input that once crashed stays fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz_entries.h"

namespace {

struct Target {
  const char* name;
  int (*entry)(const std::uint8_t*, std::size_t);
};

// Names in test listings instead of the bytes of the case.
void PrintTo(const Target& c, std::ostream* os) { *os << c.name; }

const Target kTargets[] = {
    {"catalogue", ZorFuzzCatalogue},   {"pattern_file", ZorFuzzPatternFile},
    {"ini_file", ZorFuzzIniFile},      {"text_table", ZorFuzzTextTable},
    {"decimal_text", ZorFuzzDecimalText}, {"image", ZorFuzzImage},
    {"identify", ZorFuzzIdentify},
};

class SeedReplay : public ::testing::TestWithParam<Target> {};

TEST_P(SeedReplay, EverySeedRunsClean) {
  const std::filesystem::path dir = std::filesystem::path(ZORBALIN_SOURCE_DIR) / "fuzz" / "corpus" / GetParam().name;
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  std::vector<std::filesystem::path> seeds;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) seeds.push_back(e.path());
  std::sort(seeds.begin(), seeds.end());
  // A target without seeds would replay nothing and still pass.
  ASSERT_GE(seeds.size(), 3u) << dir;
  for (const auto& seed : seeds) {
    SCOPED_TRACE(seed.string());
    std::ifstream in(seed, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed check inside aborts the process, naming the seed above.
    EXPECT_EQ(GetParam().entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, SeedReplay, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
