/*
 * Follows font faces from enumeration to the catalogue and back: faces are sorted and filtered,
 * turned into list texts such as "Garamond <bol,ita>", read back into entries, and looked up again
 * by an entry's name and style. The style character ties these steps together: blank for regular,
 * '1' bold, '2' italic, '3' both. Names are cut to 49 bytes on the way, so several tests go the
 * full round to show that a shortened name still leads to its face. The faces are made by hand,
 * and no installed font is needed.
 */
#include "engine/generator/font_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zor {
namespace {

InstalledFace Face(std::string family, int weight, bool italic, std::string format = "TrueType",
                   std::string file = "") {
  InstalledFace f;
  f.family = std::move(family);
  f.weight = weight;
  f.italic = italic;
  f.format = std::move(format);
  // Reads f.family, since the parameter has been moved from by now. Without a path one is made up
  // from the fields: Garamond, 700, italic gives "/fonts/Garamond700i".
  f.file = file.empty() ? "/fonts/" + f.family + std::to_string(weight) + (italic ? "i" : "") : file;
  return f;
}

TEST(FontListStyle, WeightAboveFiveHundredIsBold) {
  struct Case {
    int weight;
    bool italic;
    char style;
  } cases[] = {
      {100, false, ' '}, {400, false, ' '}, {500, false, ' '}, {501, false, '1'}, {700, false, '1'},
      {900, false, '1'}, {400, true, '2'},  {500, true, '2'},  {501, true, '3'},  {800, true, '3'},
  };
  for (const Case& c : cases) {
    // The edge lies between 500 and 501: 500 italic is still '2', 501 italic is '3'.
    EXPECT_EQ(FaceStyleCharacter(c.weight, c.italic), c.style) << c.weight << " italic " << c.italic;
    EXPECT_EQ(IsBoldWeight(c.weight), c.weight > 500);
  }
}

TEST(FontListFilter, TrueTypeOnlyOrTheOtherScalableKinds) {
  struct Case {
    const char* format;
    bool raster;
    bool passesTrueType;
    bool passesOther;
  } cases[] = {
      {"TrueType", false, true, false}, {"CFF", false, false, true},    {"Type 1", false, false, true},
      {"CID Type 1", false, false, true}, {"PCF", true, false, false},  {"TrueType", true, false, false},
      {"truetype", false, false, true},  // exactly TrueType, nothing else
  };
  for (const Case& c : cases) {
    InstalledFace f = Face("X", 400, false, c.format);
    f.raster = c.raster;
    // The two settings are not opposites: a raster face fails both, even one whose format is
    // TrueType.
    EXPECT_EQ(FacePassesFilter(f, true), c.passesTrueType) << c.format << " raster " << c.raster;
    EXPECT_EQ(FacePassesFilter(f, false), c.passesOther) << c.format << " raster " << c.raster;
  }
}

TEST(BuildFontList, FourStylesOfAFamilyInEnumerationOrder) {
  const std::vector<InstalledFace> faces = {
      Face("Garamond", 400, false), Face("Garamond", 700, false), Face("Garamond", 400, true),
      Face("Garamond", 700, true)};
  const std::vector<std::string> want = {"Garamond", "Garamond <bol>", "Garamond <ita>", "Garamond <bol,ita>"};
  EXPECT_EQ(BuildFontList(faces, true), want);
  // All four faces are TrueType, so the other setting leaves nothing.
  EXPECT_TRUE(BuildFontList(faces, false).empty());
}

TEST(BuildFontList, GroupsStylesUnderTheirFamilyInFirstSeenOrder) {
  // The second pass runs per family, so a family's later style joins its
  // first one even when other families were enumerated in between.
  const std::vector<InstalledFace> faces = {
      Face("Beta", 400, false), Face("Alpha", 700, false), Face("Beta", 700, true), Face("Alpha", 400, false),
      Face("Beta", 500, true)};
  // Beta was seen first, so its three faces come before Alpha's. Within a family the order stays
  // as enumerated, not sorted by style: Alpha's bold precedes its regular. Beta at 500 italic is
  // only "<ita>", as 500 is not bold.
  const std::vector<std::string> want = {"Beta", "Beta <bol,ita>", "Beta <ita>", "Alpha <bol>", "Alpha"};
  EXPECT_EQ(BuildFontList(faces, true), want);
}

TEST(BuildFontList, FilterAppliesToEveryFaceAndDuplicatesStay) {
  InstalledFace bitmap = Face("Fixed", 400, false, "PCF");
  bitmap.raster = true;
  const std::vector<InstalledFace> faces = {
      Face("Mixed", 400, false, "CFF"),   Face("Mixed", 400, false, "TrueType"), Face("Mixed", 700, false, "Type 1"),
      Face("Mixed", 400, false, "CFF"),   bitmap,                                Face("Plain", 400, false, "TrueType"),
  };
  // Only the second Mixed face and Plain are TrueType.
  EXPECT_EQ(BuildFontList(faces, true), (std::vector<std::string>{"Mixed", "Plain"}));
  // The two regular CFF faces give the same text twice, with the Type 1 bold between them. The
  // bitmap face is in neither list.
  EXPECT_EQ(BuildFontList(faces, false), (std::vector<std::string>{"Mixed", "Mixed <bol>", "Mixed"}));
}

TEST(BuildFontList, EveryEntryMakesTheEntryOfItsFace) {
  const std::vector<InstalledFace> faces = {
      Face("Noto Sans Light", 300, false), Face("Noto Sans Light", 300, true), Face("Noto Sans Black", 900, false),
      Face("Noto Sans Black", 900, true), Face("Medium", 500, true)};
  const std::vector<std::string> list = BuildFontList(faces, true);
  // Comparing by index below needs one text for each face in the same order. That holds because
  // each family's faces stand next to each other here.
  ASSERT_EQ(list.size(), faces.size());
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const TFontEntry e = FontEntryFromListEntry(list[i]);
    EXPECT_EQ(e.Name, faces[i].family) << list[i];
    EXPECT_EQ(e.Style, FaceStyleCharacter(faces[i].weight, faces[i].italic)) << list[i];
  }
}

TEST(FontEntryFromListEntry, MarksNameAndFixedFields) {
  // Longer than the 49 bytes a name may have. With " <bol>" appended the mark starts at byte 60,
  // so it has to be looked for before the name is cut, or the style would be lost.
  const std::string long60(60, 'N');
  struct Case {
    std::string text;
    std::string name;
    char style;
  } cases[] = {
      {"Arial", "Arial", ' '},
      {"Arial <bol>", "Arial", '1'},
      {"Arial <ita>", "Arial", '2'},
      {"Arial <bol,ita>", "Arial", '3'},
      // Searched in the order " <bol,ita>", " <ita>", " <bol>"; the name
      // ends where the found mark first occurs.
      {"X <bol> <ita>", "X <bol>", '2'},
      {"A <ita> B <bol,ita>", "A <ita> B", '3'},
      {"Two <bol> Marks <bol>", "Two", '1'},
      {"NoBlank<bol>", "NoBlank<bol>", ' '},
      {long60, std::string(49, 'N'), ' '},
      {long60 + " <bol>", std::string(49, 'N'), '1'},
      {"", "", ' '},
  };
  for (const Case& c : cases) {
    // In "X <bol> <ita>" the search for " <ita>" succeeds before " <bol>" is tried, so "<bol>"
    // stays in the name. In "Two <bol> Marks <bol>" the first of two equal marks ends the name. A
    // mark includes its leading blank, so "NoBlank<bol>" has none.
    const TFontEntry e = FontEntryFromListEntry(c.text);
    EXPECT_EQ(e.Name, c.name) << c.text;
    EXPECT_EQ(e.Style, c.style) << c.text;
    // Code and picture number don't depend on the text; even an empty one gets them.
    EXPECT_EQ(e.Code, "PRI");
    EXPECT_EQ(e.PictureNumber, 1);
  }
}

TEST(FontEntryFromListEntry, CutNeverSplitsAUtf8Character) {
  // 48 ASCII bytes, then a two-byte character across the 49-byte limit.
  const std::string text = std::string(48, 'a') + "\xC3\xA9" + "tail";
  // 48 + 2 is 50 bytes, one too many, so the whole character goes and 48 bytes remain.
  const TFontEntry e = FontEntryFromListEntry(text);
  EXPECT_EQ(e.Name, std::string(48, 'a'));
  // 47 + 2 is exactly 49, so here the character stays.
  const std::string fits = std::string(47, 'a') + "\xC3\xA9" + "tail";
  EXPECT_EQ(FontEntryFromListEntry(fits).Name, std::string(47, 'a') + "\xC3\xA9");
}

TEST(SortFacesForEnumeration, FamilyThenFileThenIndex) {
  std::vector<InstalledFace> faces = {
      Face("b", 400, false, "TrueType", "/a"), Face("a", 400, false, "TrueType", "/z"),
      Face("a", 400, false, "TrueType", "/m"), Face("B", 400, false, "TrueType", "/q")};
  faces.push_back(Face("a", 700, false, "TrueType", "/m"));
  // Faces 2 and 4 share family "a" and file "/m", leaving the index to decide: the 700 face with
  // index 0 goes ahead of the 400 face with index 1.
  faces[2].index = 1;
  faces[4].index = 0;
  SortFacesForEnumeration(faces);
  std::vector<std::string> order;
  for (const auto& f : faces) order.push_back(f.family + f.file + std::to_string(f.index));
  // Capital "B" sorts before "a", so families are ordered by character code, not alphabetically
  // without regard to case.
  EXPECT_EQ(order, (std::vector<std::string>{"B/q0", "a/m0", "a/m1", "a/z0", "b/a0"}));
}

TEST(FindInstalledFace, NameStyleAndPreferences) {
  std::vector<InstalledFace> faces = {
      Face("Serif", 400, false, "Type 1", "/t1/serif"),  // 0
      Face("Serif", 400, false, "TrueType", "/tt/serif"),  // 1: same weight, better format
      Face("Serif", 600, false, "CFF", "/semibold"),  // 2
      Face("Serif", 700, false, "CFF", "/bold"),      // 3
      Face("Serif", 300, true, "CFF", "/lightit"),    // 4
      Face("Serif", 400, true, "CFF", "/italic"),     // 5
      Face("SERIF", 900, true, "CFF", "/upper"),      // 6
      Face("Sans", 400, false, "CFF", "/sans"),       // 7
  };
  faces.push_back(Face("Sans", 700, false, "PCF", "/sansbitmap"));  // 8
  // Face has no parameter for this flag. It makes the only bold Sans unusable, hence -1 for "Sans"
  // with '1'.
  faces.back().raster = true;
  struct Case {
    const char* name;
    char style;
    int want;
  } cases[] = {
      {"Serif", ' ', 1},  {"Serif", '1', 3},  {"Serif", '2', 5},
      {"Serif", '3', 6},  {"serif", '3', 6},  // only a case-insensitive match has that style
      {"SERIF", '3', 6},  {"SERIF", ' ', 1},  // the exact name lacks the style: any case
      {"serif", ' ', 1},  {"Sans", ' ', 7},  {"Sans", '1', -1},  // the bitmap face never counts
      {"Sans", 'x', 7},   // an unknown style character means regular
      {"Missing", ' ', -1}, {"", ' ', -1},
  };
  // Among faces of the right name and style, 700 beats 600 for bold and 400 beats 300 for italic;
  // at equal weight TrueType beats Type 1. "Serif" with '3' has no face under its exact name and
  // falls back to "SERIF", number 6.
  for (const Case& c : cases) EXPECT_EQ(FindInstalledFace(faces, c.name, c.style), c.want) << c.name << c.style;
}

TEST(FindInstalledFace, ALongFamilyIsFoundByItsCatalogueName) {
  const std::string family = "Extremely Long Family Name Of A Collection Of Fonts Condensed";
  const std::vector<InstalledFace> faces = {Face("Short", 400, false), Face(family, 700, true)};
  const std::vector<std::string> list = BuildFontList(faces, true);
  ASSERT_EQ(list.size(), 2u);
  const TFontEntry e = FontEntryFromListEntry(list[1]);
  // The family has 61 bytes, so this makes sure that the name really was cut before it is used for
  // the search.
  ASSERT_EQ(e.Name.size(), 49u);
  EXPECT_EQ(FindInstalledFace(faces, e.Name, e.Style), 1);
  EXPECT_EQ(FindInstalledFace(faces, family, e.Style), 1);
  // One byte short of the catalogue name finds nothing: a family is matched by its full name or
  // its cut name, not by just any beginning.
  EXPECT_EQ(FindInstalledFace(faces, family.substr(0, 48), e.Style), -1);
}

// Wherever the 49-byte cut falls, the catalogue name is whole UTF-8 without
// trailing blanks, and the face is found again by it.
TEST(CatalogueName, CutsAtACharacterAndFindsTheFaceAgain) {
  const std::string a48(48, 'a');
  const struct {
    std::string family, name;
  } cases[] = {
      {"Short Family", "Short Family"},
      {"Trailing Blank  ", "Trailing Blank"},
      {std::string(60, 'x'), std::string(49, 'x')},
      {a48 + "\xC3\xA9 Sans", a48},                              // two bytes across the cut
      {std::string(47, 'a') + "\xE2\x80\x94 Sans", std::string(47, 'a')},  // three bytes
      {std::string(46, 'a') + "\xF0\x9F\x98\x80 Sans", std::string(46, 'a')},  // four bytes
      {std::string(45, 'a') + "\xF0\x9F\x98\x80 Sans", std::string(45, 'a') + "\xF0\x9F\x98\x80"},
      {std::string(47, 'a') + " \xC3\xA9 Sans", std::string(47, 'a')},  // the cut leaves a blank
  };
  // In the last case the blank is byte 48 and the two-byte character would end at byte 50.
  // Dropping the character leaves the blank at the end, and that goes too, down to 47 bytes.
  // "Trailing Blank" loses its blanks without any cut.
  for (const auto& c : cases) {
    EXPECT_EQ(CatalogueName(c.family), c.name) << c.family;
    // The wanted face is second and bold, so a search that merely took the first face would return
    // 0 and fail.
    const std::vector<InstalledFace> faces = {Face("Other", 400, false), Face(c.family, 700, false)};
    EXPECT_EQ(FindInstalledFace(faces, CatalogueName(c.family), '1'), 1) << c.family;
    // The list text takes another way to the name and must end at the same one, or a font picked
    // from the list would not match its catalogue name.
    EXPECT_EQ(FontEntryFromListEntry(c.family + " <bol>").Name, c.name) << c.family;
  }
}

}  // namespace
}  // namespace zor
