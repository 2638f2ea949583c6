/*
 * Tests the list of where fonts come from, from its text form up to the SOURCES.TXT file of a
 * database. Formatting and parsing work on strings alone, TFontSources looks entries up by name,
 * code and style, and AddFontSources merges new ones into the file. Adding needs the write lock of
 * the same database directory, so it is acquired first; loading is done without passing one.
 */
#include "engine/database/font_sources.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/database/database.h"
#include "engine/database/write_lock.h"
#include "support/sandbox.h"

namespace zor {
namespace {

TFontSource Debian(const std::string& name, const std::string& code, char style, const std::string& package,
                   const std::string& licence = "OFL-1.1") {
  TFontSource s;
  s.name = name;
  s.code = code;
  s.style = style;
  s.kind = FontSourceKind::Debian;
  s.package = package;
  s.licence = licence;
  return s;
}

TFontSource Fontsource(const std::string& name, const std::string& code, char style, const std::string& package,
                       const std::string& family) {
  // Starts from the Debian form for the shared fields, the default licence included, then replaces
  // the kind.
  TFontSource s = Debian(name, code, style, package);
  s.kind = FontSourceKind::Fontsource;
  s.family = family;
  return s;
}

TEST(FontSourcesFile, WrittenSourcesReadBackWhateverTheirFields) {
  TFontSource file;
  // Tab and line feed end fields and lines, and the backslash starts an escape, so a name holding
  // them has to be written escaped to survive the round trip.
  file.name = "Odd\tname \\ with\nbreaks";
  file.code = "BH ";
  file.style = '3';
  file.kind = FontSourceKind::File;
  const std::vector<TFontSource> sources = {
      Debian("EB Garamond", "OGL", ' ', "fonts-ebgaramond"),
      Fontsource("EB Garamond", "OGL", ' ', "@fontsource/eb-garamond@5.0.8", "EB Garamond"),
      Debian("DejaVu Sans", "DJV", '1', "fonts-dejavu-core", "Bitstream Vera"),
      file,
  };
  const std::string text = FormatFontSources(sources);
  EXPECT_NE(text.find("EB Garamond\tOGL\t \tdebian\tfonts-ebgaramond\tOFL-1.1\n"), std::string::npos) << text;
  // Package and family share one field. The family has a blank of its own, so reading back has to
  // split at the first blank.
  EXPECT_NE(text.find("\tfontsource\t@fontsource/eb-garamond@5.0.8 EB Garamond\t"), std::string::npos) << text;
  EXPECT_NE(text.find("Odd\\tname \\\\ with\\nbreaks\tBH \t3\tfile\t\tunknown\n"), std::string::npos) << text;
  EXPECT_EQ(ParseFontSources(text), sources);
}

TEST(FontSourcesFile, ReadersTakeWhatParsesAndSkipTheRest) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<TFontSource> expected;
  };
  const TFontSource a = Debian("A", "PRI", ' ', "fonts-a");
  // A line that does not parse costs itself and not its neighbours: in "too few fields" the first
  // line has five fields and is dropped, the second has six and is kept.
  const Case cases[] = {
      {"empty", "", {}},
      {"comments, CR LF and blank lines", "# x\r\n\r\nA\tPRI\t \tdebian\tfonts-a\tOFL-1.1\r\n", {a}},
      {"too few fields", "A\tPRI\t \tdebian\tfonts-a\nA\tPRI\t \tdebian\tfonts-a\tOFL-1.1\n", {a}},
      {"later fields are ignored", "A\tPRI\t \tdebian\tfonts-a\tOFL-1.1\tmore\tstill\n", {a}},
      {"an unknown kind", "A\tPRI\t \tcdrom\tfonts-a\tOFL-1.1\n", {}},
      {"a style of the wrong shape", "A\tPRI\tb\tdebian\tfonts-a\tOFL-1.1\nA\tPRI\t12\tdebian\tx\tOFL-1.1\n", {}},
      {"a code of the wrong length", "A\tPR\t \tdebian\tfonts-a\tOFL-1.1\nA\tPRIV\t \tdebian\tx\tOFL-1.1\n", {}},
      {"no name", "\tPRI\t \tdebian\tfonts-a\tOFL-1.1\n", {}},
      {"a bad escape", "A\\x\tPRI\t \tdebian\tfonts-a\tOFL-1.1\nA\\\tPRI\t \tdebian\tfonts-a\tOFL-1.1\n", {}},
      {"bytes that are no text", "\xff\xfe\x01\x02\n\tA\t\t\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFontSources(c.text), c.expected) << c.name;
  TFontSource noLicence = a;
  noLicence.licence = "unknown";
  // The final tab still makes a sixth field, so the line counts as complete and its empty licence
  // reads as "unknown".
  EXPECT_EQ(ParseFontSources("A\tPRI\t \tdebian\tfonts-a\t\n"), std::vector<TFontSource>{noLicence});
}

TEST(FontSources, LookUpEveryLineOfOneCatalogueIdentity) {
  const TFontSources sources({
      Debian("EB Garamond", "OGL", ' ', "fonts-ebgaramond"),
      Debian("EB Garamond", "OGL", '2', "fonts-ebgaramond"),
      Debian("Other", "OGL", ' ', "fonts-other"),
      Fontsource("EB Garamond", "OGL", ' ', "@fontsource/eb-garamond@5.0.8", "EB Garamond"),
      Debian("Bitstream Vera Sans", "BH ", ' ', "ttf-bitstream-vera"),
  });
  const std::vector<TFontSource> both = sources.Of("EB Garamond", "OGL", ' ');
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].kind, FontSourceKind::Debian);
  EXPECT_EQ(both[1].kind, FontSourceKind::Fontsource);
  EXPECT_EQ(sources.Of("EB Garamond", "OGL", '2').size(), 1u);
  EXPECT_TRUE(sources.Of("EB Garamond", "OGL", '1').empty());
  EXPECT_TRUE(sources.Of("EB Garamond", "PRI", ' ').empty());
  EXPECT_TRUE(sources.Of("eb garamond", "OGL", ' ').empty());  // names as stored
  // Trailing blanks of the name and code as the catalogue has them.
  EXPECT_EQ(sources.Of("EB Garamond  ", "OGL", ' ').size(), 2u);
  EXPECT_EQ(sources.Of("Bitstream Vera Sans", "BH", ' ').size(), 1u);
}

class FontSourcesOfADatabase : public ::testing::Test {
 protected:
  // Declared before db, which is built from its path and is destroyed first.
  test::Sandbox box;
  TDatabase db{box.str()};
};

TEST_F(FontSourcesOfADatabase, ADatabaseWithoutTheFileHasNoSources) {
  EXPECT_TRUE(TFontSources::Load(db).Empty());
  // Opening a named pipe for reading normally blocks until a writer comes, so a Load that simply
  // opened the name would hang the test.
  ASSERT_EQ(::mkfifo((box / "SOURCES.TXT").c_str(), 0644), 0);  // never read, never waited for
  EXPECT_TRUE(TFontSources::Load(db).Empty());
}

TEST_F(FontSourcesOfADatabase, AddedSourcesAreKeptOnceAndFoundWhateverTheFileNameCase) {
  const TDatabaseWriteLock held = TDatabaseWriteLock::Acquire(box.str());
  const TFontSource a = Debian("A", "PRI", ' ', "fonts-a");
  const TFontSource b = Fontsource("A", "PRI", ' ', "@fontsource/a@1.0.0", "A");
  AddFontSources(db, held, {a});
  const std::string first = box.readFile("SOURCES.TXT");
  AddFontSources(db, held, {a});  // nothing new: the file stays as it is
  EXPECT_EQ(box.readFile("SOURCES.TXT"), first);
  // b comes twice within one call and a is already on file; the result holds one of each.
  AddFontSources(db, held, {a, b, b});
  EXPECT_EQ(TFontSources::Load(db).All(), (std::vector<TFontSource>{a, b}));

  // With the file in lower case, a writer going by the exact name would start a second file and
  // leave the old rows behind.
  std::filesystem::rename(box / "SOURCES.TXT", box / "sources.txt");
  TFontSource c = Debian("C  ", "AB", '1', "fonts-c");
  AddFontSources(db, held, {c});
  EXPECT_FALSE(std::filesystem::exists(box / "SOURCES.TXT"));
  // The stored form is expected back: trailing blanks off the name, the code padded to three.
  c.name = "C";
  c.code = "AB ";
  EXPECT_EQ(TFontSources::Load(db).All(), (std::vector<TFontSource>{a, b, c}));
}

TEST_F(FontSourcesOfADatabase, OnlyTheHolderOfItsWriteLockAddsSources) {
  test::Sandbox other;
  // A valid lock, but of another directory: the call has to notice the mismatch and refuse before
  // it creates a file.
  const TDatabaseWriteLock held = TDatabaseWriteLock::Acquire(other.str());
  EXPECT_THROW(AddFontSources(db, held, {Debian("A", "PRI", ' ', "fonts-a")}), std::invalid_argument);
  EXPECT_FALSE(std::filesystem::exists(box / "SOURCES.TXT"));
}

}  // namespace
}  // namespace zor
