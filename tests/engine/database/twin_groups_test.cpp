/*
 * Checks the text form of font groups and the lookups built on it. Groups are first written and
 * parsed back, then hand-written text with faulty lines goes through the parser, then groups built
 * in memory are asked about single fonts, and last a group file is loaded from a sandbox database.
 * Fonts go by catalogue record number, so the font count given with the groups decides which
 * numbers are valid.
 */
#include "engine/database/twin_groups.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/database/database.h"
#include "support/sandbox.h"

namespace zor {
namespace {

using Fonts = std::vector<std::int32_t>;

TEST(TwinGroupsFile, WrittenGroupsReadBackWithNamesAsComments) {
  const std::vector<TwinGroup> groups = {{TwinKind::SameDesign, {0, 3, 7}}, {TwinKind::OpticalSizes, {1, 2}}};
  const std::vector<std::string> names = {"A", "B 10", "B 12", "C | odd\nname", "", "", "", "D"};
  const std::string text = FormatTwinGroups(groups, names, 8, 0.0135);
  EXPECT_NE(text.find("fonts 8\n"), std::string::npos) << text;
  EXPECT_NE(text.find("threshold 0.0135\n"), std::string::npos) << text;
  // A bar or line break inside a name becomes a blank, so "C | odd\nname" can neither pass for two
  // names nor spill onto a line of its own that the parser would read.
  EXPECT_NE(text.find("twins 0 3 7  # A | C   odd name | D\n"), std::string::npos) << text;
  EXPECT_NE(text.find("sizes 1 2  # B 10 | B 12\n"), std::string::npos) << text;
  EXPECT_EQ(ParseTwinGroups(text, 8), groups);
}

TEST(TwinGroupsFile, ReadersTakeWhatParsesAndSkipTheRest) {
  struct Case {
    const char* name;
    const char* text;
    std::int32_t fonts;
    std::vector<TwinGroup> expected;
  };
  // With 10 fonts the valid numbers are 0 to 9. An unreadable word costs the whole line, a number
  // past the end only itself: "twins 1 2 12" keeps 1 and 2, while "twins 3 11" is left with one
  // font and gives no group.
  const Case cases[] = {
      {"empty", "", 10, {}},
      {"comments, CR LF and blank lines", "# c\r\n\r\ntwins 4 2\r\n  # twins 1 2\n", 10, {{TwinKind::SameDesign, {2, 4}}}},
      {"later keywords are ignored", "weights 1 2\ntwins 1 2\nsizes 3 5 4\n", 10,
       {{TwinKind::SameDesign, {1, 2}}, {TwinKind::OpticalSizes, {3, 4, 5}}}},
      {"a word that is no number spoils its line", "twins 1 x 2\ntwins 1 -2\ntwins 1 2.0\ntwins 3 4\n", 10,
       {{TwinKind::SameDesign, {3, 4}}}},
      {"a number too large for a font", "twins 1 99999999999\ntwins 1 2\n", 10, {{TwinKind::SameDesign, {1, 2}}}},
      {"fonts beyond the catalogue are dropped", "twins 1 2 12\ntwins 3 11\n", 10, {{TwinKind::SameDesign, {1, 2}}}},
      {"a font named twice counts once", "sizes 6 6\nsizes 6 7 6\n", 10, {{TwinKind::OpticalSizes, {6, 7}}}},
      {"no catalogue: no groups", "twins 1 2\n", 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTwinGroups(c.text, c.fonts), c.expected) << c.name;
}

TEST(TwinGroups, GiveEachFontItsTwinsAndSizes) {
  const TTwinGroups g({{TwinKind::SameDesign, {1, 4, 6}},
                       {TwinKind::OpticalSizes, {2, 3, 4}},
                       {TwinKind::SameDesign, {6, 7}},  // 6 is in a group of this kind already
                       {TwinKind::SameDesign, {8, 20}}},  // 20 is beyond the catalogue
                      10);
  ASSERT_EQ(g.Groups().size(), 2u);  // the last two keep one font each
  // Font 4 is in one group of each kind at once; a lookup answers for its own kind and leaves the
  // font itself out.
  EXPECT_EQ(g.Twins(4), (Fonts{1, 6}));
  EXPECT_EQ(g.Twins(6), (Fonts{1, 4}));
  EXPECT_EQ(g.Twins(7), Fonts{});
  EXPECT_EQ(g.OpticalSizes(4), (Fonts{2, 3}));
  EXPECT_EQ(g.OpticalSizes(1), Fonts{});
  EXPECT_EQ(g.Twins(8), Fonts{});
  EXPECT_EQ(g.GroupOf(1, TwinKind::SameDesign), g.GroupOf(6, TwinKind::SameDesign));
  // The result is a position in Groups(), with -1 for a font in no group of that kind or a number
  // outside the catalogue.
  EXPECT_EQ(g.GroupOf(3, TwinKind::OpticalSizes), 1);
  EXPECT_EQ(g.GroupOf(5, TwinKind::SameDesign), -1);
  EXPECT_EQ(g.GroupOf(-1, TwinKind::SameDesign), -1);
  EXPECT_EQ(g.GroupOf(99, TwinKind::OpticalSizes), -1);
}

class TwinGroupsLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    TDatabaseHandles h;
    h.SetDatabaseDirectory(0, box_.str());
    ASSERT_TRUE(h.CreateDatabase(0));
    TDatabase db(box_.str());
    // The three fonts become records 0 to 2, the range the group files below are read against.
    for (const char* name : {"A", "B", "C"}) db.FindFontEntry(TFontEntry{name, "PRI", 1, ' '}, true);
  }
  test::Sandbox box_;
};

TEST_F(TwinGroupsLoad, ADatabaseWithoutTheFileHasNoGroups) {
  EXPECT_TRUE(TTwinGroups::Load(TDatabase(box_.str())).Empty());
  EXPECT_TRUE(TTwinGroups::Load(TDatabase(box_.str() + "missing/")).Empty());
}

TEST_F(TwinGroupsLoad, TheFileIsFoundWhateverItsCaseAndReadAgainstTheCatalogue) {
  box_.writeFile("twins.txt", "twins 0 2 5\nsizes 1 3\n");
  const TTwinGroups g = TTwinGroups::Load(TDatabase(box_.str()));
  ASSERT_EQ(g.Groups().size(), 1u);  // 5 and 3 are no fonts of the catalogue
  EXPECT_EQ(g.Twins(2), Fonts{0});
}

TEST_F(TwinGroupsLoad, AFileThatIsNoRegularFileGivesNoGroupsAndNoHang) {
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here, so
  // a loader that simply opened it would hang the test.
  ASSERT_EQ(::mkfifo((box_ / "TWINS.TXT").c_str(), 0644), 0);
  EXPECT_TRUE(TTwinGroups::Load(TDatabase(box_.str())).Empty());
  std::filesystem::remove(box_ / "TWINS.TXT");
  std::filesystem::create_directory(box_ / "TWINS.TXT");
  EXPECT_TRUE(TTwinGroups::Load(TDatabase(box_.str())).Empty());
}

}  // namespace
}  // namespace zor
