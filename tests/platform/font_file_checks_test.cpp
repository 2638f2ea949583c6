// Font files that cannot be trusted, and variable fonts' named instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/mono_bitmap.h"
#include "platform/fonts/font_catalog.h"
#include "platform/fonts/ft_rasteriser.h"
#include "support/sandbox.h"

namespace zor {
namespace {

// Both DejaVu files must be installed: the tests that use them do not skip when they are missing.
const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Binary mode keeps every byte as it is. A file that cannot be opened gives an empty string, since
// the stream iterator then stands at its end from the start.
std::string ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every occurrence of text in the bytes, as UTF-16BE (the Windows names)
// and as bytes (the Macintosh names), made control characters.
std::string Defaced(std::string font, const std::string& text) {
  // The replacement has the same length as the text, so every table offset in the font stays valid
  // and only the names are spoilt. The text must not be empty, or the searches below would match
  // at the same place for ever.
  std::string utf16;
  // The braces make a two-character string, zero byte included; for ASCII text this is UTF-16BE,
  // so "De" becomes 00 44 00 65.
  for (char c : text) utf16 += std::string{'\0', c};
  // Only the low byte of each pair is overwritten, which turns every character into U+0001. The
  // match at this place is gone afterwards, so searching again from the same position moves on.
  for (std::size_t at = font.find(utf16); at != std::string::npos; at = font.find(utf16, at))
    for (std::size_t i = 1; i < utf16.size(); i += 2) font[at + i] = '\x01';
  for (std::size_t at = font.find(text); at != std::string::npos; at = font.find(text, at))
      for (std::size_t i = 0; i < text.size(); ++i) font[at + i] = '\x01';
  return font;
}

// A helper that returns a value cannot use the ASSERT macros. A wrong count is therefore only
// recorded, and an empty list gives a default entry instead of an access past its end.
SkippedFontFile OnlySkip(const std::vector<SkippedFontFile>& skipped) {
  EXPECT_EQ(skipped.size(), 1u);
  return skipped.empty() ? SkippedFontFile{} : skipped[0];
}

// Each file is described alone with a fresh list, so its one entry must carry this file's path and
// reason.
TEST(DescribeFontFilesSkips, UnreadableFilesWithTheReason) {
  test::Sandbox box;
  const std::string sans = ReadBytes(kDejaVuSans);
  // Guards the cut files below: were the font missing, both would be empty and would test the
  // wrong reason.
  ASSERT_GT(sans.size(), 100000u);
  // The last two cases begin exactly like a real font, one with 200 bytes and one with half of it,
  // so looking at the first bytes is not enough to refuse them.
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty.ttf", "", "the file is empty"},
      {"text.ttf", "this is a text, not a font\n", "FreeType cannot read it as a font"},
      {"header-only.ttf", sans.substr(0, 200), "FreeType cannot read it as a font"},
      {"half.ttf", sans.substr(0, sans.size() / 2), "FreeType cannot read it as a font"},
  };
  for (const Case& c : cases) {
    box.writeFile(c.name, c.bytes);
    std::vector<SkippedFontFile> skipped;
    EXPECT_TRUE(DescribeFontFiles({box.str() + c.name}, skipped).empty()) << c.name;
    const SkippedFontFile s = OnlySkip(skipped);
    EXPECT_EQ(s.file, box.str() + c.name);
    EXPECT_EQ(s.reason, c.reason) << c.name;
  }
  // This name was never written to the sandbox; a missing file has a reason of its own, apart from
  // an empty one.
  std::vector<SkippedFontFile> skipped;
  EXPECT_TRUE(DescribeFontFiles({box.str() + "absent.ttf"}, skipped).empty());
  EXPECT_EQ(OnlySkip(skipped).reason, "there is no such file");
}

// The spoilt font is still whole apart from its names, so the reason must be the family name and
// not that FreeType cannot read it.
TEST(DescribeFontFilesSkips, FacesWhoseNameTableLies) {
  test::Sandbox box;
  // Every family string of the name table made of control characters.
  box.writeFile("garbage-name.ttf", Defaced(ReadBytes(kDejaVuSans), "DejaVu Sans"));
  {
    std::vector<SkippedFontFile> skipped;
    EXPECT_TRUE(DescribeFontFiles({box.str() + "garbage-name.ttf"}, skipped).empty());
    EXPECT_EQ(OnlySkip(skipped).reason, "the font gives no readable family name");
  }
  // The untouched fonts pass, and nothing is said about them.
  std::vector<SkippedFontFile> skipped;
  // Regular and Bold are styles of one family, so both faces give the same name and only the
  // weight tells them apart.
  const std::vector<InstalledFace> faces = DescribeFontFiles({kDejaVuSans, kDejaVuSansBold}, skipped);
  EXPECT_TRUE(skipped.empty());
  ASSERT_EQ(faces.size(), 2u);
  for (const InstalledFace& f : faces) EXPECT_EQ(f.family, "DejaVu Sans") << f.file;
}

// Karla from Debian's fonts-karla: a weight axis with named instances
// ExtraLight..ExtraBold, its default (Regular) among them. The folder can be
// moved with ZORBALIN_TEST_VARIABLE_FONT_DIR.
std::string KarlaDir() {
  // The variable is read without its final slash, which is added here; unset, it gives a null
  // pointer and the Debian folder is used.
  const char* dir = std::getenv("ZORBALIN_TEST_VARIABLE_FONT_DIR");
  return dir ? std::string(dir) + "/" : "/usr/share/fonts/truetype/karla-variable/";
}

// FreeType keeps the number of a named instance in the upper 16 bits of the face index, counted
// from 1, with 0 for the font as it stands. Index 0x20000 is thus instance 2, Light. Instance 3 is
// missing from the wanted list because it is the Regular that entry 0 already gives.
TEST(VariableFonts, NamedInstancesAreVariantsAndTheDefaultComesOnce) {
  const std::string roman = KarlaDir() + "Karla[wght].ttf";
  if (!std::filesystem::exists(roman)) GTEST_SKIP() << roman << " missing (Debian package fonts-karla)";
  std::vector<SkippedFontFile> skipped;
  const std::vector<InstalledFace> faces = DescribeFontFiles({roman}, skipped);
  EXPECT_TRUE(skipped.empty());
  struct Want {
    int instance;
    const char* family;
    int weight;
  } want[] = {
      {0, "Karla", 400},         {1, "Karla ExtraLight", 200}, {2, "Karla Light", 300},
      {4, "Karla Medium", 500},  {5, "Karla", 700},            {6, "Karla ExtraBold", 800},
  };
  // With the count equal and each wanted instance found below, no face can be left over, such as a
  // second Regular.
  ASSERT_EQ(faces.size(), std::size(want));
  for (const Want& w : want) {
    const auto it = std::find_if(faces.begin(), faces.end(), [&](const InstalledFace& f) { return f.index >> 16 == w.instance; });
    ASSERT_NE(it, faces.end()) << w.instance;
    EXPECT_EQ(it->family, w.family) << w.instance;
    EXPECT_EQ(it->weight, w.weight) << w.instance;
    EXPECT_FALSE(it->italic) << w.instance;
    EXPECT_TRUE(it->hasAllCharacters) << w.instance;
  }
}

TEST(VariableFonts, TheRasteriserDrawsEachInstance) {
  const std::string roman = KarlaDir() + "Karla[wght].ttf";
  if (!std::filesystem::exists(roman)) GTEST_SKIP() << roman << " missing (Debian package fonts-karla)";
  FreeTypeRasteriser r(DescribeFontFiles({roman}));
  // Style ' ' asks for the plain face and '1' for the bold one. Each call draws on a new page, so
  // the black pixels of one face do not add to those of the next.
  const auto ink = [&](const std::string& family, char style) {
    EXPECT_TRUE(r.SelectFont(family, style, FontSize{FontSize::Kind::CellHeight, 80})) << family;
    MonoBitmap page(400, 100);
    r.DrawText(page, 0, 0, "Hamburg");
    return std::make_pair(page.countBlack(), r.TextWidth("Hamburg"));
  };
  // Were the instance number ignored, ExtraLight and Regular would have the same outlines and
  // equal ink, and the first strict comparison would fail.
  const auto thin = ink("Karla ExtraLight", ' '), regular = ink("Karla", ' '), bold = ink("Karla", '1'),
             heavy = ink("Karla ExtraBold", '1');
  EXPECT_LT(thin.first, regular.first);
  EXPECT_LT(regular.first, bold.first);
  EXPECT_LT(bold.first, heavy.first);
  // The instances' advances follow the weight too.
  EXPECT_LT(thin.second, heavy.second);
}

// One thread or several: the same faces in the same order, and the same
// skips, the unreadable files before the faces that cannot be used, each in
// file order; a variable font among one-face files.
TEST(DescribeFontFilesSkips, TheSameOnOneThreadOrMany) {
  test::Sandbox box;
  box.writeFile("garbage-name.ttf", Defaced(ReadBytes(kDejaVuSans), "DejaVu Sans"));
  box.writeFile("empty.ttf", "");
  box.writeFile("text.ttf", "no font");
  // The font with the spoilt name stands first here but must come last among the skips, because it
  // is only refused after it has been read.
  std::vector<std::string> files = {box.str() + "garbage-name.ttf", kDejaVuSans, box.str() + "empty.ttf",
                                    kDejaVuSansBold, box.str() + "text.ttf"};
  const std::string karla = KarlaDir() + "Karla[wght].ttf";
  // Karla goes between two one-face files, so its several faces must stay together in the middle
  // of the result.
  if (std::filesystem::exists(karla)) files.insert(files.begin() + 2, karla);
  const auto key = [](const InstalledFace& f) {
    return std::make_tuple(f.file, f.index, f.family, f.weight, f.italic, f.format, f.vendorId, f.copyright,
                           f.hasAllCharacters);
  };
  const auto skip = [](const SkippedFontFile& s) { return std::make_tuple(s.file, s.index, s.reason); };
  std::vector<SkippedFontFile> alone;
  // The run on one thread is the reference for the others.
  const std::vector<InstalledFace> one = DescribeFontFiles(files, alone, 1);
  ASSERT_EQ(alone.size(), 3u);
  EXPECT_EQ(alone[0].file, box.str() + "empty.ttf");
  EXPECT_EQ(alone[1].file, box.str() + "text.ttf");
  EXPECT_EQ(alone[2].reason, "the font gives no readable family name");
  // Both counts are below the number of files, so some thread has to take more than one.
  for (int threads : {2, 4}) {
    std::vector<SkippedFontFile> skipped;
    const std::vector<InstalledFace> many = DescribeFontFiles(files, skipped, threads);
    ASSERT_EQ(many.size(), one.size()) << threads;
    // Comparing by position checks the order as well as the contents.
    for (std::size_t i = 0; i < one.size(); ++i) EXPECT_EQ(key(many[i]), key(one[i])) << threads << " " << i;
    ASSERT_EQ(skipped.size(), alone.size()) << threads;
    for (std::size_t i = 0; i < alone.size(); ++i) EXPECT_EQ(skip(skipped[i]), skip(alone[i])) << threads;
  }
}

}  // namespace
}  // namespace zor
