/*
 * Follows a foundry's picture from the catalogue to the disk: CollectFoundryFacts gathers name,
 * font count and licences for each code, DrawFoundryPicture sets them as lines of text, and
 * UpdateFoundryPictures stores the result as a BMP in the TEXT folder. A fixed-pitch fake font
 * lets the tests work out widths by hand and read back what was drawn. The update tests compare
 * stored files with a picture drawn directly from the expected facts, and look at return values
 * and inodes to see what was rewritten. Direct calls of the update need the database's write lock,
 * held by the caller.
 */
#include "engine/generator/foundry_pictures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/app/text_table.h"
#include "engine/core/bmp_file.h"
#include "engine/generator/build_database.h"
#include "fake_rasteriser.h"
#include "support/sandbox.h"

namespace zor {
namespace {

using test::FakeRasteriser;

// Entry 100 joins a three-letter code and its name, which is how ADO comes to be called Adobe in
// the tests below.
TextTable Table() {
  TextTable t;
  t.Set(100, "ADOAdobe");
  t.Set(101, "---");
  return t;
}

// AD2 and ADO share the name Adobe, so both report the fonts of the two codes together: A, C and D
// make 3. Their licences are merged, sorted and listed once, and the empty string of D is dropped.
// The facts come out in the order of the codes.
TEST(CollectFoundryFacts, OneFoundryOverItsCodesAndLicencesOnce) {
  const TFoundryRegistry foundries({{"AD2", "Adobe"}, {"JIN", "Jo Ink"}}, Table());
  // The blank code, "A/B" and ".." yield no facts. "ZZ " loses its trailing blank and is kept.
  const std::vector<TFontEntry> catalogue = {
      {"A", "ADO", 1, ' '}, {"B", "JIN", 1, ' '}, {"C", "AD2", 1, ' '}, {"D", "ADO", 2, ' '},
      {"E", "ZZ ", 1, ' '}, {"F", "   ", 1, ' '}, {"G", "A/B", 1, ' '}, {"H", "..", 1, ' '}};
  const std::vector<std::vector<std::string>> licences = {{"OFL-1.1"}, {}, {"Apache-2.0", "OFL-1.1"}, {""},
                                                          {"GPL"},     {}, {},                        {}};
  // The callback gets a font's position in the catalogue, so licences must stay parallel to it.
  const auto facts = CollectFoundryFacts(catalogue, foundries, [&](std::int32_t n) { return licences[std::size_t(n)]; });
  const std::vector<FoundryFacts> expected = {
      {"AD2", "Adobe", 3, {"Apache-2.0", "OFL-1.1"}},
      {"ADO", "Adobe", 3, {"Apache-2.0", "OFL-1.1"}},
      {"JIN", "Jo Ink", 1, {}},
      {"ZZ", "ZZ", 1, {"GPL"}},  // no name: the code stands for it
  };
  EXPECT_EQ(facts, expected);
  // Without a callback the fonts are still counted, and the licence lists stay empty.
  EXPECT_EQ(CollectFoundryFacts(catalogue, foundries, nullptr)[0].licences, std::vector<std::string>{});
}

// The picture font at any size: each character half the cell wide, a
// block of ink for all but the blank; what is drawn is recorded.
class PitchRasteriser : public IGlyphRasteriser {
 public:
  // The size chosen here governs TextWidth and DrawText, so a font must be selected first; until
  // then characters have no width. A refused name leaves the earlier size in force.
  bool SelectFont(const std::string& name, char, FontSize size) override {
    if (name != kFoundryPictureFont) return false;
    pixels_ = size.pixels;
    return true;
  }
  bool HasGlyph(char) override { return true; }
  // Widths count bytes, which equals characters only for text with one byte each. The halving
  // rounds down: 48 pixels give 24 a character.
  int TextWidth(std::string_view text) override { return int(text.size()) * (pixels_ / 2); }
  void DrawText(MonoBitmap& surface, int x, int y, std::string_view text) override {
    draws.push_back({std::string(text), pixels_});
    for (char c : text) {
      // The block stays inside its character's cell, so neighbouring letters do not run together.
      if (c != ' ') surface.fillRect(x + 1, y + 2, x + pixels_ / 2 - 1, y + pixels_ - 2, true);
      x += pixels_ / 2;
    }
  }
  struct Draw {
    std::string text;
    int pixels;
  };
  // In drawing order, and kept from one picture to the next until a test clears it.
  std::vector<Draw> draws;

 private:
  int pixels_ = 0;
};

std::unique_ptr<PitchRasteriser> PictureFont() { return std::make_unique<PitchRasteriser>(); }

std::vector<std::string> DrawnTexts(const PitchRasteriser& r) {
  std::vector<std::string> texts;
  for (const auto& d : r.draws) texts.push_back(d.text);
  return texts;
}

// The texts are recorded in the order count, licences, name, so draws.back() is the name's line in
// the tests below.
TEST(DrawFoundryPicture, NameThenCountThenLicences) {
  const auto r = PictureFont();
  const MonoBitmap one = DrawFoundryPicture({"JIN", "Jo Ink", 1, {}}, *r);
  ASSERT_FALSE(one.empty());
  EXPECT_TRUE(one.hasInk());
  EXPECT_EQ(DrawnTexts(*r), (std::vector<std::string>{"1 font in this database", "Jo Ink"}));
  // As wide as the longer line: the name at 48 pixels, 24 wide a character.
  EXPECT_EQ(one.width(), std::max(6 * 24, 23 * 11) + 32);
  // The name keeps its full size and takes 6 x 24 = 144 pixels; the count line with 23 x 11 = 253
  // decided the width, 285 with the 32 added.
  EXPECT_EQ(r->draws.back().pixels, 48);

  r->draws.clear();
  // The UTF-8 name reaches the font as Latin-1: ø becomes the single byte \xf8, and the Omega,
  // which Latin-1 lacks, a question mark. A count of 2 also switches the wording to the plural.
  DrawFoundryPicture({"S", "S\xc3\xb8ren \xce\xa9mega", 2, {"Apache-2.0", "OFL-1.1"}}, *r);
  EXPECT_EQ(DrawnTexts(*r), (std::vector<std::string>{"2 fonts in this database", "Licences: Apache-2.0, OFL-1.1",
                                                      "S\xf8ren ?mega"}));
}

TEST(DrawFoundryPicture, LongLicenceListsWrapWithinTheWidth) {
  const auto r = PictureFont();
  std::vector<std::string> many;
  for (int i = 0; i < 30; ++i) many.push_back("Licence-" + std::to_string(i));
  const MonoBitmap picture = DrawFoundryPicture({"X", "X", 9, many}, *r);
  const std::vector<std::string> texts = DrawnTexts(*r);
  // The count and the name take one line each, so more than 4 texts mean that the licences fill at
  // least 3.
  ASSERT_GT(texts.size(), 4u);
  std::string joined;
  // Leaves out the first text, the count, and the last, the name.
  for (std::size_t i = 1; i + 1 < texts.size(); ++i) {
    // At 11 pixels a character, 960 holds 87 characters (957 pixels).
    EXPECT_LE(int(texts[i].size()) * 11, 960) << texts[i];
    // A line breaks at a blank, which is not drawn; putting it back restores the unwrapped text.
    joined += (i > 1 ? " " : "") + texts[i];
  }
  std::string all = "Licences:";
  // Comparing with the last element finds the one licence without a comma, which works because the
  // names are all different.
  for (const std::string& l : many) all += " " + l + (l == many.back() ? "" : ",");
  EXPECT_EQ(joined, all);
  // A line was wrapped only when the next word (11 characters) did not fit.
  EXPECT_LE(picture.width(), 960 + 32);
  // A blank and an 11-character word need 132 pixels, so a line that was wrapped before such a
  // word is wider than 960 - 132 = 828. With the 32 added, the picture must be wider than 860 and
  // at most 992.
  EXPECT_GT(picture.width(), 960 - 12 * 11 + 32);
}

TEST(DrawFoundryPicture, LongNamesAreSetSmaller) {
  const auto r = PictureFont();
  const std::string name(80, 'N');  // 80 x 24 = 1920 pixels at full size
  const MonoBitmap picture = DrawFoundryPicture({"N", name, 1, {}}, *r);
  EXPECT_EQ(r->draws.back().text, name);
  // At 24 pixels a character is 12 wide, and 80 x 12 = 960 exactly meets the limit, so a line may
  // fill it completely.
  EXPECT_EQ(r->draws.back().pixels, 24);
  EXPECT_EQ(picture.width(), 960 + 32);
}

// A rasteriser that was given no fonts leads to an empty bitmap, not to an exception.
TEST(DrawFoundryPicture, NothingWithoutThePictureFont) {
  FakeRasteriser none;
  EXPECT_TRUE(DrawFoundryPicture({"JIN", "Jo Ink", 1, {}}, none).empty());
}

// Stands for the identity of a picture file, with 0 for one that cannot be examined. It shows a
// rewrite because a changed picture arrives as a new file; a write into the existing file would
// keep the inode and go unnoticed.
ino_t Inode(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Handed to BuildDatabase as a factory, so each call must build an equal set of fonts. The picture
// font is not among them, which the last test relies on.
std::unique_ptr<IGlyphRasteriser> MakeInstalled() {
  auto r = std::make_unique<FakeRasteriser>();
  int variant = 0;
  for (const char* name : {"Alpha", "Beta", "Gamma"}) test::AddPlainFont(*r, name, ' ', variant++);
  return r;
}

TEST(UpdateFoundryPictures, WrittenWhereChangedAndFoundByTheWindow) {
  test::Sandbox box;
  TDatabase db(box.str());
  // The wrapper converts the pointer to the interface type the factory has to return. It is the
  // argument that makes a build draw pictures at all.
  const auto labels = [] { return std::unique_ptr<IGlyphRasteriser>(PictureFont()); };
  BuildDatabase(db, {FontJob({"Alpha", "ADO", 0, ' '}), FontJob({"Beta", "PRI", 0, ' '})}, MakeInstalled, 2,
                nullptr, {}, {}, labels);
  const std::filesystem::path ado = box / "TEXT/ADO.BMP", pri = box / "TEXT/PRI.BMP";
  ASSERT_TRUE(std::filesystem::exists(ado));
  ASSERT_TRUE(std::filesystem::exists(pri));
  EXPECT_EQ(db.TextPictureFileName("ADO"), ado.string());
  auto r = PictureFont();
  EXPECT_EQ(ReadMonoBmp(ado), DrawFoundryPicture({"ADO", "Adobe", 1, {}}, *r));

  // Nothing changed: nothing written, now or by a build that adds nothing.
  const ino_t adoFile = Inode(ado), priFile = Inode(pri);
  {
    // The block ends the lock's life before the next build writes to the same database.
    const TDatabaseWriteLock held = TDatabaseWriteLock::Acquire(box.str());
    // The return value is the number of pictures written.
    EXPECT_EQ(UpdateFoundryPictures(db, held, *r), 0);
  }
  // Alpha of ADO is in the catalogue already, so the count on the picture stays 1.
  BuildDatabase(db, {FontJob({"Alpha", "ADO", 0, ' '})}, MakeInstalled, 1, nullptr, {}, {}, labels);
  EXPECT_EQ(Inode(ado), adoFile);
  // One more font of ADO: its picture alone is new.
  BuildDatabase(db, {FontJob({"Gamma", "ADO", 0, ' '})}, MakeInstalled, 1, nullptr, {}, {}, labels);
  EXPECT_NE(Inode(ado), adoFile);
  EXPECT_EQ(Inode(pri), priFile);
  EXPECT_EQ(ReadMonoBmp(ado), DrawFoundryPicture({"ADO", "Adobe", 2, {}}, *r));

  // A licence seen for the first time changes the picture too.
  const TDatabaseWriteLock held = TDatabaseWriteLock::Acquire(box.str());
  // Position 1 is Beta, the only font of PRI. ADO's fonts still have no licence, so one picture
  // differs.
  EXPECT_EQ(UpdateFoundryPictures(db, held, *r, [](std::int32_t n) {
              return n == 1 ? std::vector<std::string>{"OFL-1.1"} : std::vector<std::string>{};
            }),
            1);
  EXPECT_EQ(ReadMonoBmp(pri), DrawFoundryPicture({"PRI", "Private", 1, {"OFL-1.1"}}, *r));
}

// A build sets each foundry's picture with the licences SOURCES.TXT
// records for its fonts; an unknown licence is not listed.
TEST(UpdateFoundryPictures, ABuildListsTheLicencesOfTheFontsSources) {
  test::Sandbox box;
  TDatabase db(box.str());
  const auto job = [](const char* name, const char* code, const char* licence) {
    FontJob j({name, code, 0, ' '});
    j.origin = {FontSourceKind::Debian, std::string("fonts-") + name, "", licence};
    return j;
  };
  const auto labels = [] { return std::unique_ptr<IGlyphRasteriser>(PictureFont()); };
  // Beta counts as ADO's second font, but its "unknown" adds nothing to the licence line.
  BuildDatabase(db, {job("Alpha", "ADO", "OFL-1.1"), job("Beta", "ADO", "unknown"), job("Gamma", "PRI", "GPL-2.0")},
                MakeInstalled, 2, nullptr, {}, {}, labels);
  auto r = PictureFont();
  EXPECT_EQ(ReadMonoBmp(box / "TEXT/ADO.BMP"), DrawFoundryPicture({"ADO", "Adobe", 2, {"OFL-1.1"}}, *r));
  EXPECT_EQ(ReadMonoBmp(box / "TEXT/PRI.BMP"), DrawFoundryPicture({"PRI", "Private", 1, {"GPL-2.0"}}, *r));
}

// Drawn on several threads, the pictures are those one thread draws.
TEST(UpdateFoundryPictures, TheSamePicturesOnOneThreadOrMany) {
  test::Sandbox box;
  TDatabase db(box.str());
  std::vector<FontJob> jobs;
  for (const char* code : {"ADO", "LIN", "PRI", "QA1", "QA2", "QA3", "QA4", "QA5", "QA6"})
    for (const char* name : {"Alpha", "Beta", "Gamma"}) jobs.push_back(FontJob({name, code, 0, ' '}));
  // Built without a picture factory, so the update below finds none of the 9 pictures, one for
  // each code.
  BuildDatabase(db, jobs, MakeInstalled, 2);
  const TDatabaseWriteLock held = TDatabaseWriteLock::Acquire(box.str());
  auto one = PictureFont();
  ASSERT_EQ(UpdateFoundryPictures(db, held, *one), 9);
  // Keyed by file name, because a directory is listed in no fixed order.
  std::map<std::string, MonoBitmap> alone;
  for (const auto& f : std::filesystem::directory_iterator(box / "TEXT"))
    alone[f.path().filename().string()] = ReadMonoBmp(f.path());
  // With the pictures still there, the second update would find them current and draw nothing.
  std::filesystem::remove_all(box / "TEXT");
  std::vector<std::unique_ptr<PitchRasteriser>> fonts;
  std::vector<IGlyphRasteriser*> drawers;
  // A rasteriser keeps its selected size and its recording, so no two threads may share one. The
  // vector fonts owns them and must outlive the update; its growth moves the owning pointers, not
  // the objects, so the plain pointers stay valid.
  for (int t = 0; t < 4; ++t) drawers.push_back((fonts.emplace_back(PictureFont())).get());
  EXPECT_EQ(UpdateFoundryPictures(db, held, drawers), 9);
  std::map<std::string, MonoBitmap> many;
  for (const auto& f : std::filesystem::directory_iterator(box / "TEXT"))
    many[f.path().filename().string()] = ReadMonoBmp(f.path());
  EXPECT_EQ(many, alone);
  EXPECT_EQ(UpdateFoundryPictures(db, held, drawers), 0);
}

TEST(UpdateFoundryPictures, WithoutThePictureFontTheLogSaysSo) {
  test::Sandbox box;
  TDatabase db(box.str());
  // MakeInstalled serves as the picture factory too, and its rasteriser knows only Alpha, Beta and
  // Gamma.
  BuildDatabase(db, {FontJob({"Alpha", "ADO", 0, ' '})}, MakeInstalled, 1, nullptr, {}, {}, MakeInstalled);
  EXPECT_FALSE(std::filesystem::exists(box / "TEXT/ADO.BMP"));
  EXPECT_NE(box.readFile("info.txt").find("Foundry pictures: no font \"DejaVu Sans\""), std::string::npos);
  // Without a rasteriser for them, a build draws none and says nothing.
  test::Sandbox plain;
  TDatabase db2(plain.str());
  BuildDatabase(db2, {FontJob({"Alpha", "ADO", 0, ' '})}, MakeInstalled, 1);
  // The folder itself exists even then; is_empty would throw if it did not.
  EXPECT_TRUE(std::filesystem::is_empty(plain / "TEXT"));
  EXPECT_EQ(plain.readFile("info.txt").find("Foundry"), std::string::npos);
}

}  // namespace
}  // namespace zor
