// Where fonts come from, end to end: a build from real font files in the
// layouts the large database fetches them in, and what the catalogue and the
// build tell of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/database/database.h"
#include "engine/database/font_sources.h"
#include "json_value.h"
#include "support/child_process.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const std::string kLiberationSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

class FontSourcesEndToEnd : public ::testing::Test {
 protected:
  test::ChildOutcome Run(const std::vector<std::string>& args) {
    test::ChildOptions options;
    options.configDir = box.str() + "config";
    return test::RunChild(ZORBALIN_CLI_PATH, args, options);
  }
  // A copy of a font file at rel in the sandbox; its path.
  std::string Copy(const std::string& font, const std::string& rel) {
    fs::create_directories((box / rel).parent_path());
    fs::copy_file(font, box / rel);
    return (box / rel).string();
  }
  test::ChildOutcome Build(const std::vector<std::string>& files, bool verbose = false) {
    std::string list;
    for (const std::string& f : files) list += f + "\n";
    box.writeFile("list.txt", list);
    std::vector<std::string> args = {"build-database", db, "--files-from", box.str() + "list.txt", "--jobs", "2"};
    if (verbose) args.push_back("--verbose");
    return Run(args);
  }
  std::vector<TFontSource> Sources() const { return TFontSources::Load(TDatabase(db)).All(); }

  test::Sandbox box;
  std::string db = box.str() + "db/";
};

TEST_F(FontSourcesEndToEnd, OneDesignFromThreeSourcesIsOneEntryWithThreeSources) {
  if (!fs::exists(kDejaVuSans)) GTEST_SKIP() << kDejaVuSans << " is not installed";
  const std::string debian = Copy(kDejaVuSans, "large/sources/debian/fonts-dejavu-copy/usr/share/fonts/DejaVuSans.ttf");
  const std::string npm = "large/sources/fontsource/node_modules/@fontsource/dejavu-sans/";
  box.writeFile(npm + "package.json", R"({"name": "@fontsource/dejavu-sans", "version": "5.0.1", "license": "OFL-1.1"})");
  const std::string google = Copy(kDejaVuSans, npm + "files/dejavu-sans-latin-400-normal.ttf");
  const test::ChildOutcome built = Build({kDejaVuSans, debian, google});
  ASSERT_EQ(built.code, 0) << built.err;
  EXPECT_EQ(built.out.rfind("added 1 fonts", 0), 0u) << built.out;
  EXPECT_NE(built.out.find("kept 2 further sources"), std::string::npos) << built.out;

  const TDatabase database(db);
  ASSERT_EQ(database.FontCount(), 1);
  const TFontEntry entry = database.ReadFontEntry(0);
  EXPECT_EQ(entry.Name, "DejaVu Sans");
  const std::vector<TFontSource> sources = Sources();
  ASSERT_EQ(sources.size(), 3u);
  for (const TFontSource& s : sources) {
    EXPECT_EQ(s.name, "DejaVu Sans");
    EXPECT_EQ(s.code, entry.Code);
    EXPECT_EQ(s.licence, "Bitstream Vera");  // the font's own name table, not the package's word
  }
  // In the order of the files as the build takes them (by path).
  EXPECT_EQ(sources[0].kind, FontSourceKind::Debian);
  EXPECT_EQ(sources[0].package, "fonts-dejavu-copy");
  EXPECT_EQ(sources[1].kind, FontSourceKind::Fontsource);
  EXPECT_EQ(sources[1].package, "@fontsource/dejavu-sans@5.0.1");
  EXPECT_EQ(sources[1].family, "DejaVu Sans");
  EXPECT_EQ(sources[2].kind, FontSourceKind::Debian);
  EXPECT_EQ(sources[2].package, "fonts-dejavu-core");

  const test::ChildOutcome json = Run({"catalogue", "--data", db, "--json"});
  ASSERT_EQ(json.code, 0) << json.err;
  const test::JsonValue rows = test::JsonParser::Parse(json.out)["rows"];
  ASSERT_EQ(rows.items.size(), 1u);
  const test::JsonValue& listed = rows.items[0]["sources"];
  ASSERT_EQ(listed.items.size(), 3u);
  EXPECT_EQ(listed.items[2]["install"].text, "apt install fonts-dejavu-core");
  EXPECT_EQ(listed.items[1]["kind"].text, "fontsource");
  EXPECT_EQ(listed.items[1]["install"].text, "npm install @fontsource/dejavu-sans@5.0.1");
  EXPECT_EQ(listed.items[1]["licence"].text, "Bitstream Vera");

  const test::ChildOutcome plain = Run({"catalogue", "--data", db});
  EXPECT_EQ(plain.out.find("Install"), std::string::npos) << plain.out;  // plain rows stay as they are
  const test::ChildOutcome details = Run({"catalogue", "--data", db, "--details"});
  EXPECT_NE(details.out.find("\n    Install: apt install fonts-dejavu-core; Licence: Bitstream Vera\n"),
            std::string::npos)
      << details.out;
  EXPECT_NE(details.out.find("\n    Google Fonts: DejaVu Sans (npm @fontsource/dejavu-sans); Licence: Bitstream Vera\n"),
            std::string::npos)
      << details.out;

  // A second run draws and adds nothing.
  const std::string before = box.readFile("db/SOURCES.TXT");
  const test::ChildOutcome again = Build({kDejaVuSans, debian, google});
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.out.rfind("added 0 fonts", 0), 0u) << again.out;
  EXPECT_EQ(again.out.find("kept"), std::string::npos) << again.out;
  EXPECT_EQ(box.readFile("db/SOURCES.TXT"), before);
}

// A font file that calls itself by another family's name (a blank at the
// end, which catalogue names do not keep) is another design under that name.
TEST_F(FontSourcesEndToEnd, ADifferentDesignUnderTheSameNameIsToldNotMerged) {
  for (const std::string& f : {kLiberationSans, kLiberationSerif})
    if (!fs::exists(f)) GTEST_SKIP() << f << " is not installed";
  std::ifstream in(kLiberationSerif, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto rename = [&](const std::string& from, const std::string& to) {
    for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
      bytes.replace(at, from.size(), to);
  };
  const auto utf16 = [](const std::string& s) {
    std::string out;
    for (char c : s) out += std::string(1, '\0') + c;
    return out;
  };
  rename(utf16("Liberation Serif"), utf16("Liberation Sans "));
  rename("Liberation Serif", "Liberation Sans ");
  box.writeFile("other/Renamed.ttf", bytes);
  const test::ChildOutcome built = Build({kLiberationSans, (box / "other/Renamed.ttf").string()}, true);
  ASSERT_EQ(built.code, 0) << built.err;
  // Whichever comes first is catalogued (the copy here: files of one family go by path).
  EXPECT_NE(built.err.find("is a different design from \"Liberation Sans\" of the same name"), std::string::npos)
      << built.err;
  EXPECT_NE(built.err.find("skipped Liberation Sans: a different design is catalogued under this name"),
            std::string::npos)
      << built.err;
  const TDatabase database(db);
  ASSERT_EQ(database.FontCount(), 1);
  EXPECT_EQ(database.ReadFontEntry(0).Name, "Liberation Sans");
  const std::vector<TFontSource> sources = Sources();
  ASSERT_EQ(sources.size(), 1u);  // the design not catalogued leaves no source behind
  EXPECT_EQ(sources[0].kind, FontSourceKind::File);
  EXPECT_EQ(sources[0].licence, "OFL-1.1");
}

}  // namespace
}  // namespace zor
