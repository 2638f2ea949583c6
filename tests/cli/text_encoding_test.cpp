// Names in the catalogue are 8-bit text (Latin-1, junk bytes, a terminal
// escape), file names need not be UTF-8: every --json output is still UTF-8
// that a strict JSON parser reads, and the text output prints no control
// character raw.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/json.h"
#include "engine/core/bmp_file.h"
#include "engine/core/mono_bitmap.h"
#include "engine/core/text_encoding.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/database/pattern_record.h"
#include "engine/core/char_index.h"
#include "support/child_process.h"
#include "support/sandbox.h"

namespace zor {
namespace {

// The catalogue's names, and what a JSON parser must read from each (the
// parser's own ASCII escapes).
const struct {
  const char* stored;
  const char* parsed;
} kNames[] = {
    {"Caf\xE9 Sans", "Caf\\u00e9 Sans"},
    {"Junk\x81\xFF\xC3", "Junk\\u0081\\u00ff\\u00c3"},
    {"Evil\x1B[2J\x9B", "Evil\\u001b[2J\\u203a"},
    {"Gr\xC3\xBC\xC3\x9F", "Gr\\u00fc\\u00df"},
};

class EightBitNames : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(box_ / "db/DTA");
    std::string catalogue;
    int f = 0;
    for (const auto& n : kNames) {
      const FontRecord r = EncodeFontRecord(TFontEntry{n.stored, "PRI", ++f, ' '});
      catalogue.append(reinterpret_cast<const char*>(r.data()), r.size());
    }
    box_.writeFile("db/FONTLIST.IDX", catalogue);
    for (int ch = 0; ch < kCharCount; ++ch) {
      std::string file;
      for (int k = 0; k < f; ++k) {
        TFeatureCounts counts{};
        for (int i = 0; i < 64; ++i) counts[i] = {std::int16_t((i + ch + 9 * k) % 30), 30};
        const PatternRecord r = EncodeCounts(counts);
        file.append(reinterpret_cast<const char*>(r.data()), r.size());
      }
      box_.writeFile("db/DTA/c" + std::to_string(ch), file);
    }
    ASSERT_TRUE(TDatabase(box_.str() + "db/").RebuildSortedCatalogue());
  }

  test::ChildOutcome cli(const std::vector<std::string>& args) {
    test::ChildOptions options;
    options.configDir = box_.str() + "config";
    options.deadlineSeconds = 120;
    return test::RunChild(ZORBALIN_CLI_PATH, args, options);
  }

  // Python's JSON parser on the text decoded as strict UTF-8; prints what
  // `expression` (of the parsed value v) gives, ASCII-escaped.
  std::string parsed(const std::string& json, const std::string& expression) {
    box_.writeFile("out.json", json);
    const std::string script =
        "import json, sys\n"
        "v = json.loads(open(sys.argv[1], 'rb').read().decode('utf-8', 'strict'))\n"
        "print(json.dumps(" + expression + "))\n";
    test::ChildOptions options;
    options.deadlineSeconds = 60;
    const test::ChildOutcome run = test::RunChild("/usr/bin/python3", {"-c", script, box_.str() + "out.json"}, options);
    EXPECT_EQ(run.code, 0) << run.err;
    return run.out;
  }

  test::Sandbox box_;
};

TEST(JsonText, EightBitBytesBecomeUtf8AndControlsAreEscaped) {
  EXPECT_EQ(cli::JsonString("Caf\xE9"), "\"Caf\xC3\xA9\"");
  EXPECT_EQ(cli::JsonString("x\xC2\x9B" "1m\x81\x1B"), "\"x\\u009B1m\\u0081\\u001B\"");
  EXPECT_EQ(cli::JsonString("\xC3\xBC\xF0\x9F\x98\x80"), "\"\xC3\xBC\xF0\x9F\x98\x80\"");
}

TEST_F(EightBitNames, CatalogueJsonIsUtf8AndTheTextHasNoRawControls) {
  const test::ChildOutcome json = cli({"catalogue", "--data", box_.str() + "db", "--json"});
  ASSERT_EQ(json.code, 0) << json.err;
  // The names as a JSON array of the parser's own escapes, read by the same parser.
  std::string expected;
  for (const auto& n : kNames) expected += std::string(expected.empty() ? "[" : ", ") + "\"" + n.parsed + "\"";
  EXPECT_EQ(parsed(json.out, "sorted(r['name'] for r in v['rows'])"), parsed(expected + "]", "sorted(v)"));
  EXPECT_EQ(parsed(json.out, "sorted(r['title'] for r in v['rows'])"), parsed(expected + "]", "sorted(v)"));

  const test::ChildOutcome text = cli({"catalogue", "--data", box_.str() + "db"});
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_TRUE(IsUtf8(text.out));
  EXPECT_EQ(text.out.find('\x1B'), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Caf\xC3\xA9 Sans"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Evil\\x1B[2J"), std::string::npos) << text.out;
}

TEST_F(EightBitNames, IdentifyJsonIsUtf8WithALatin1FileName) {
  MonoBitmap page(40, 40);
  page.fillRect(8, 8, 30, 32, true);
  const std::string picture = box_.str() + "page-\xE9\xFF.bmp";
  WriteMonoBmp(picture, page);
  const test::ChildOutcome run =
      cli({"identify", picture, "--mark", "10,10=H", "--data", box_.str() + "db", "--json"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(parsed(run.out, "v['image'].split('/')[-1]"), "\"page-\\u00e9\\u00ff.bmp\"\n");
  EXPECT_EQ(parsed(run.out, "len(v['conclusion']['entries']) == 4"), "true\n");
  const std::string names = parsed(run.out, "sorted(e['name'] for e in v['conclusion']['entries'])");
  for (const auto& n : kNames) EXPECT_NE(names.find(n.parsed), std::string::npos) << names;

  const test::ChildOutcome text = cli({"identify", picture, "--mark", "10,10=H", "--data", box_.str() + "db"});
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_TRUE(IsUtf8(text.out));
  EXPECT_EQ(text.out.find('\x1B'), std::string::npos) << text.out;
}

}  // namespace
}  // namespace zor
