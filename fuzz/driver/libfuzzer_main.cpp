// The libFuzzer entry point of one target; ZOR_FUZZ_ENTRY names its entry
// function, the same one the replay test calls for every seed.
#include <cstddef>
#include <cstdint>

#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return ZOR_FUZZ_ENTRY(data, size);
}
