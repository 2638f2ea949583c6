#include "engine/identify/identification_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zor {
namespace {

TEST(TextCharacters, SplitsUtf8AndDropsBlanks) {
  EXPECT_EQ(TextCharacters(" Ha\tm\nb \xC3\xA4r!\xC2\xA0" "x"),
            (std::vector<std::string>{"H", "a", "m", "b", "\xC3\xA4", "r", "!", "x"}));
  // A byte that starts no valid sequence is a character of its own.
  EXPECT_EQ(TextCharacters("a\xC3" "b\xFF"), (std::vector<std::string>{"a", "\xC3", "b", "\xFF"}));
}

}  // namespace
}  // namespace zor
