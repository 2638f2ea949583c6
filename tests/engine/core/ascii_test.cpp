#include "engine/core/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace zor {
namespace {

TEST(AsciiCase, OnlyTheAsciiLettersFold) {
  const struct {
    std::string text, upper, lower;
  } cases[] = {
      {"Garamond Bold", "GARAMOND BOLD", "garamond bold"},
      {"az AZ 09", "AZ AZ 09", "az az 09"},
      // Neighbours of the letters that a bit-flip fold would change.
      {"@[`{", "@[`{", "@[`{"},
      // UTF-8 and Latin-1 bytes stay as they are.
      {"\xC3\xA9t\xE9", "\xC3\xA9T\xE9", "\xC3\xA9t\xE9"},
      {std::string("a\0b", 3), std::string("A\0B", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AsciiUpper(c.text), c.upper) << c.text;
    EXPECT_EQ(AsciiLower(c.text), c.lower) << c.text;
  }
}

TEST(AsciiCase, EqualityIgnoresLetterCaseOnly) {
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"FONTLIST.IDX", "fontlist.idx", true}, {"DTA", "dTa", true}, {"", "", true},
      {"DTA", "DTA ", false},  // length counts
      {"[", "{", false},       {"@", "`", false},
      {"\xC9", "\xE9", false},  // Latin-1 E acute in two cases: not ASCII
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace zor
