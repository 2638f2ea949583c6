#include "platform/fonts/font_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/fonts/ft_rasteriser.h"
#include "support/sandbox.h"

namespace zor {
namespace {

const std::string kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";

TEST(DescribeFontFiles, ReadsNamesWeightsAndMakerFromTheFile) {
  struct Case {
    const char* file;
    const char* family;
    int weight;
    bool italic;
  } cases[] = {
      {"DejaVuSans.ttf", "DejaVu Sans", 400, false},
      {"DejaVuSans-Bold.ttf", "DejaVu Sans", 700, false},
      {"DejaVuSans-Oblique.ttf", "DejaVu Sans", 400, true},
      {"DejaVuSans-BoldOblique.ttf", "DejaVu Sans", 700, true},
      // Each weight beyond the four styles is a family of its own.
      {"DejaVuSans-ExtraLight.ttf", "DejaVu Sans Light", 200, false},
      {"DejaVuSansCondensed-Bold.ttf", "DejaVu Sans Condensed", 700, false},
  };
  for (const Case& c : cases) {
    const std::vector<InstalledFace> faces = DescribeFontFiles({kDejaVuDir + c.file});
    ASSERT_EQ(faces.size(), 1u) << c.file;
    const InstalledFace& f = faces[0];
    EXPECT_EQ(f.family, c.family) << c.file;
    EXPECT_EQ(f.weight, c.weight) << c.file;
    EXPECT_EQ(f.italic, c.italic) << c.file;
    EXPECT_EQ(f.format, "TrueType");
    EXPECT_FALSE(f.raster);
    EXPECT_EQ(f.vendorId, "PfEd");
    EXPECT_EQ(f.manufacturer, "DejaVu fonts team");
    EXPECT_NE(f.copyright.find("Bitstream"), std::string::npos);
    EXPECT_TRUE(f.hasAllCharacters);
    EXPECT_EQ(f.index, 0);
  }
}

TEST(DescribeFontFiles, SkipsWhatIsNoOutlineFont) {
  test::Sandbox box;
  box.writeFile("junk.ttf", "this is not a font");
  EXPECT_TRUE(DescribeFontFiles({box.str() + "junk.ttf", box.str() + "missing.ttf"}).empty());
}

// Faces are described on several threads: each file's faces come out as
// describing that file alone gives them, none lost or doubled, also with
// unreadable files and a file named twice in the list.
TEST(DescribeFontFiles, ManyFilesAtOnceAsEachAlone) {
  test::Sandbox box;
  box.writeFile("junk.ttf", "this is not a font");
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(kDejaVuDir))
    if (entry.path().extension() == ".ttf") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 8u);
  files.insert(files.begin() + 3, box.str() + "junk.ttf");
  files.push_back(files[0]);
  auto key = [](const InstalledFace& f) {
    return std::make_tuple(f.file, f.index, f.family, f.weight, f.italic, f.format, f.vendorId, f.manufacturer,
                           f.copyright, f.hasAllCharacters);
  };
  std::multiset<decltype(key(InstalledFace{}))> alone, together;
  for (const std::string& file : files)
    for (const InstalledFace& f : DescribeFontFiles({file})) alone.insert(key(f));
  const std::vector<InstalledFace> all = DescribeFontFiles(files);
  for (const InstalledFace& f : all) together.insert(key(f));
  EXPECT_EQ(together.size(), files.size() - 1);
  EXPECT_EQ(together, alone);
}

TEST(StyleWeightWords, PlainWordsDropOut) {
  struct Case {
    const char* style;
    const char* words;
  } cases[] = {
      {"Regular", ""},           {"Roman", ""},
      {"Bold", ""},              {"Italic", ""},
      {"Bold Oblique", ""},      {"BoldItalic", ""},
      {"Light", "Light"},        {"Light Italic", "Light"},
      {"Demi", "Demi"},          {"Medium Italic", "Medium"},
      {"Condensed Bold", "Condensed"}, {"SemiBold", "SemiBold"},
      {"ExtraBold-Italic", "ExtraBold"}, {"Book Oblique", "Book"},
      {"10 Regular", "10"},      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StyleWeightWords(c.style), c.words) << c.style;
}

TEST(LegacyNonSfntFamilies, WeightWordsOnlyWhereStylesWouldCollide) {
  const std::vector<NonSfntFaceName> faces = {
      // A two-weight family: Light is its regular, Demi its bold.
      {"d\nType 1", "URW Bookman", "Light", false, false},
      {"d\nType 1", "URW Bookman", "Light Italic", false, true},
      {"d\nType 1", "URW Bookman", "Demi", true, false},
      // Light beside Regular: the Light becomes its own family.
      {"d\nType 1", "Sans", "Regular", false, false},
      {"d\nType 1", "Sans", "Light", false, false},
      {"d\nType 1", "Sans", "Bold", true, false},
      {"d\nType 1", "Sans", "Black", true, false},
      // The same names in another folder do not collide with the above.
      {"e\nType 1", "Sans", "Light", false, false},
      // Already in the family name: not added twice.
      {"d\nType 1", "Serif Light", "Light", false, false},
      {"d\nType 1", "Serif Light", "Regular", false, false},
  };
  const std::vector<std::string> want = {
      "URW Bookman", "URW Bookman", "URW Bookman", "Sans", "Sans Light", "Sans", "Sans Black",
      "Sans",        "Serif Light", "Serif Light"};
  EXPECT_EQ(LegacyNonSfntFamilies(faces), want);
}

// The whole installed list, enumerated once for these checks.
TEST(InstalledFontList, BothModesAsTheGeneratorWindowShowsThem) {
  const std::vector<std::string> tt = InstalledFontListLines(true);
  const std::vector<std::string> other = InstalledFontListLines(false);
  for (const char* e : {"DejaVu Sans", "DejaVu Sans <bol>", "DejaVu Sans <ita>", "DejaVu Sans <bol,ita>"}) {
    EXPECT_EQ(std::count(tt.begin(), tt.end(), e), 1) << e;
    EXPECT_EQ(std::count(other.begin(), other.end(), e), 0) << e;
  }
  // The URW base fonts come as Type 1 and CFF files, never TrueType.
  const auto isUrw = [](const std::string& s) {
    return s.rfind("Nimbus ", 0) == 0 || s.rfind("C059", 0) == 0 || s.rfind("URW ", 0) == 0;
  };
  EXPECT_TRUE(std::any_of(other.begin(), other.end(), isUrw));
  EXPECT_FALSE(std::any_of(tt.begin(), tt.end(), isUrw));

  // Two passes: the entries of one family stand together.
  for (const auto* list : {&tt, &other}) {
    std::set<std::string> closed;
    std::string current;
    for (const std::string& e : *list) {
      const std::string family = FontEntryFromListEntry(e).Name;
      if (family == current) continue;
      EXPECT_FALSE(closed.count(family)) << family << " is split";
      if (!current.empty()) closed.insert(current);
      current = family;
    }
  }
  // The same on every call.
  EXPECT_EQ(InstalledFontListLines(true), tt);

  // Every listed entry can be drawn by the rasteriser under that name.
  FreeTypeRasteriser r;
  for (const auto* list : {&tt, &other})
    for (const std::string& e : *list) {
      const TFontEntry entry = FontEntryFromListEntry(e);
      ASSERT_TRUE(r.SelectFont(entry.Name, entry.Style, FontSize{FontSize::Kind::CellHeight, 64})) << e;
      ASSERT_NE(r.selectedFace(), nullptr);
      EXPECT_EQ(FontEntryFromListEntry(r.selectedFace()->family).Name, entry.Name) << e;
    }
}

}  // namespace
}  // namespace zor
