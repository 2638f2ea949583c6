#include "engine/core/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace zor {
namespace {

struct Case {
  std::string in, out;
};

TEST(EightBitToUtf8, KeepsUtf8AndReadsOtherBytesAsWindows1252) {
  const Case cases[] = {
      {"Helvetica Neue", "Helvetica Neue"},
      {"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"Caf\xE9 Sans", "Caf\xC3\xA9 Sans"},                          // Latin-1
      {"\x80\x8A\x9F\xFF", "\xE2\x82\xAC\xC5\xA0\xC5\xB8\xC3\xBF"},  // the code page's own letters
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // undefined: C1 controls
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                                // an overlong slash
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},                // a surrogate
      {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},  // beyond U+10FFFF
      {"ab\xC3", "ab\xC3\x83"},                                        // a sequence cut at the end
      {"\xC3\xA9\xE9", "\xC3\xA9\xC3\xA9"},                            // UTF-8 and Latin-1 mixed
  };
  for (const Case& c : cases) {
    const std::string out = EightBitToUtf8(c.in);
    EXPECT_EQ(out, c.out) << c.in;
    EXPECT_TRUE(IsUtf8(out)) << c.in;
    EXPECT_EQ(IsUtf8(c.in), c.in == c.out) << c.in;
  }
}

TEST(EscapeControls, WritesEveryControlCharacterVisibly) {
  const Case cases[] = {
      {"plain \xC3\xA9", "plain \xC3\xA9"},
      {"\x1B[2J\x07", "\\x1B[2J\\x07"},
      {"tab\there\nnl\x7F", "tab\\x09here\\x0Anl\\x7F"},
      {"csi \xC2\x9B" "31m", "csi \\x9B31m"},  // the one-character form of ESC [
      {"\xC2\xA0nbsp", "\xC2\xA0nbsp"},        // U+00A0 is no control
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeControls(c.in), c.out) << c.in;
  EXPECT_EQ(DisplayText("Caf\xE9\x1B]0;x\x07\x9D"), "Caf\xC3\xA9\\x1B]0;x\\x07\\x9D");
}

}  // namespace
}  // namespace zor
