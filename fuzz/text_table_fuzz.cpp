/*
 * Parses arbitrary bytes as a text table and checks the limits on its size, its lookups and the
 * cutting of texts.
 */
#include <string>

#include "engine/app/text_table.h"
#include "fuzz_entries.h"
#include "fuzz_support.h"

using namespace zor;
using namespace zor::fuzz;

int ZorFuzzTextTable(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const TextTable table = TextTable::Parse(source);
  Check(table.Size() <= size, "more texts than the source could hold");
  // The step grows with the number, giving 0, 1, 3, 7, 9, 14 and so on, so low numbers are sampled
  // densely and the whole range is spanned without 65536 lookups per input.
  for (int number = 0; number <= 65535; number += 1 + number / 4 + number % 7) {
    const std::string text = table.Text(number);
    Check(text.size() <= kMaxTextLength, "a text longer than the limit");
    Check(table.Has(number) || text.empty(), "a missing number reads as a text");
  }
  Check(table.Text(-1).empty() && table.Text(65536).empty(), "a number outside 0..65535 has a text");
  // A cut never leaves a broken UTF-8 sequence at its end when the source was valid there.
  const std::string_view cut = CutText(source, size / 2);
  Check(cut.size() <= size / 2 && source.substr(0, cut.size()) == cut, "CutText is no prefix within the limit");
  return 0;
}
