/*
 * Makes separate readers from the same settings; a count of zero or less still gives one.
 */
#include "platform/ocr/ocr_reader_factory.h"

#include <algorithm>

namespace zor {

std::vector<std::unique_ptr<IOcrReader>> MakeOcrReaders(int count, const TOcrReaderSettings& settings) {
  std::vector<std::unique_ptr<IOcrReader>> out;
  for (int k = 0; k < std::max(1, count); ++k) out.push_back(MakeOcrReader(settings));
  return out;
}

}  // namespace zor
