// The pieces of the command-line tool that need no process of their own:
// argument and mark parsing and JSON output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/mark_spec.h"
#include "cli/json.h"
#include "json_value.h"

namespace zor {
namespace {

using cli::UsageError;

TEST(CliArgs, OptionsPositionalsAndErrors) {
  // The second field says whether the option takes a value, the third whether it may be repeated:
  // two --mark are collected, a second --data throws.
  const std::vector<cli::OptionRule> rules = {{"--data", true, false}, {"--mark", true, true},
                                             {"--json", false, false}};
  // Both spellings, "--mark v" and "--mark=v", feed one list in command-line order. After "--"
  // nothing is read as an option, so the last "--json" ends up positional.
  const auto a = cli::ParseArgs("identify", {"p.bmp", "--mark", "1,2=a", "--data=/x", "--json",
                                             "--mark=3,4=b", "--", "--json"},
                                rules);
  EXPECT_EQ(a.positional, (std::vector<std::string>{"p.bmp", "--json"}));
  EXPECT_EQ(a.values("--mark"), (std::vector<std::string>{"1,2=a", "3,4=b"}));
  EXPECT_EQ(a.value("--data"), "/x");
  EXPECT_TRUE(a.flag("--json"));
  // Asking for a flag that no rule names gives false and does not throw.
  EXPECT_FALSE(a.flag("--help"));

  // In turn: an unknown option, a missing value, a repeat of a single-use option, and a value
  // given to a flag.
  const std::vector<std::vector<std::string>> bad = {
      {"--nope"}, {"--data"}, {"--data", "a", "--data", "b"}, {"--json=1"}};
  for (const auto& args : bad) EXPECT_THROW(cli::ParseArgs("identify", args, rules), UsageError);
}

TEST(CliArgs, WholeNumbersWithinRange) {
  EXPECT_EQ(cli::ParseIntOption("--hits", "40", 1, 40), 40);
  EXPECT_EQ(cli::ParseIntOption("--hits", "1", 1, 40), 1);
  // The whole text must be a number: "3x" may not pass as 3, and twenty digits must fail, not wrap
  // into range.
  for (const char* text : {"0", "41", "", "3x", "1.5", "99999999999999999999", "- 3"})
    EXPECT_THROW(cli::ParseIntOption("--hits", text, 1, 40), UsageError) << text;
}

TEST(MarkSpec, ClicksAndTheNamingCharacter) {
  const auto m = cli::ParseMarkSpec("10,20+30,-4+0,0=Q");
  EXPECT_EQ(m.character, 'Q');
  EXPECT_EQ(m.clicks, (std::vector<TPoint>{{10, 20}, {30, -4}, {0, 0}}));
  EXPECT_EQ(cli::ParseMarkSpec("5,6=7").character, '7');
  // The character is a single byte, so the two-byte UTF-8 letter at the end is refused just as
  // "ab" is.
  for (const char* bad : {"10,20", "10,20=", "10,20=ab", "10,20=-", "10=a", "x,1=a", "1,2+=a",
                          "=a", "1,2=\xC3\xA4"})
    EXPECT_THROW(cli::ParseMarkSpec(bad), UsageError) << bad;
}

TEST(Json, StringsAndNumbersReadBack) {
  // The literals are split before "e" because a hex escape would otherwise take it as another
  // digit.
  const struct {
    std::string in, out;
  } strings[] = {{"plain", "\"plain\""},
                 {"quote\" back\\slash", "\"quote\\\" back\\\\slash\""},
                 {"tab\tnl\n\x01\x1f\x7f", "\"tab\\tnl\\n\\u0001\\u001F\\u007F\""},
                 {"Gr\xC3\xBC\xC3\x9F" "e", "\"Gr\xC3\xBC\xC3\x9F" "e\""}};
  for (const auto& s : strings) {
    EXPECT_EQ(cli::JsonString(s.in), s.out);
    EXPECT_EQ(test::JsonParser::Parse(cli::JsonString(s.in)).text, s.in);
  }
  // Compared exactly, without tolerance: the text must carry enough digits to give back the same
  // double.
  for (double d : {0.0, 0.1, 1.0 / 3.0, 0.028447265625, 2.0, -1e-300, 123456789.123456789}) {
    const std::string t = cli::JsonNumber(d);
    EXPECT_EQ(std::strtod(t.c_str(), nullptr), d) << t;
    EXPECT_EQ(test::JsonParser::Parse(t).number, d);
  }
  // JSON has no NaN.
  EXPECT_EQ(cli::JsonNumber(std::nan("")), "null");
}

TEST(Json, WriterNestsAndSeparates) {
  cli::JsonWriter j;
  // Empty containers must still count as elements, so that the next one gets its comma.
  j.beginObject().key("a").value(1).key("b").beginArray().value("x").beginArray().endArray();
  j.beginObject().endObject().value(true).null().endArray().key("c").value(0.5).endObject();
  EXPECT_EQ(j.str(), R"({"a":1,"b":["x",[],{},true,null],"c":0.5})");
  const auto v = test::JsonParser::Parse(j.str());
  EXPECT_EQ(v["b"].items.size(), 5u);
}

}  // namespace
}  // namespace zor
