#include "engine/generator/proportion_recorder.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/database/database.h"
#include "engine/generator/build_database.h"
#include "engine/recognition/proportion_file.h"
#include "fake_rasteriser.h"
#include "support/sandbox.h"

namespace zor {
namespace {

using test::AddPlainFont;
using test::FakeRasteriser;

const std::string kAll = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

TFontEntry Entry(const std::string& name, char style = ' ') { return TFontEntry{name, "PRI", 1, style}; }

// The plain fake font's glyph k: a bar [20, 20 + w) x [100 + k, 420) of the
// text cell, w = 60 + 3k + 7 variant, with a shorter crossbar inside it.
TGlyphProportion PlainGlyph(int k, int variant) {
  return {std::int16_t(60 + 3 * k + 7 * variant), std::int16_t(100 + k), 420};
}

TEST(ProportionRecorder, MeasuresTheGlyphsFromTheTextCellsTop) {
  FakeRasteriser r;
  AddPlainFont(r, "Serif", ' ', 2);
  const ComputedFont computed = ComputeFontPatterns(Entry("Serif"), r, nullptr);
  const TFontProportions p = ProportionsOf(computed);
  for (int k = 0; k < kCharCount; ++k) EXPECT_EQ(p.glyphs[std::size_t(k)], PlainGlyph(k, 2)) << kAll[std::size_t(k)];
  EXPECT_EQ(p.capHeight, PlainGlyph(CharIndex('H'), 2).height());
}

// A glyph drawn across the surface's edge is drawn again further in; its
// box is measured from the cell's top where it was drawn last, as its
// pattern is counted on that drawing.
TEST(ProportionRecorder, MovedGlyphsAndMissingOnesAndFontsWithoutH) {
  FakeRasteriser r;
  FakeRasteriser::Font& f = AddPlainFont(r, "Odd", ' ');
  f.glyphs['j'] = test::FakeGlyph{100, {{-40, -30, 50, 480}}};  // reaches above and left of the cell
  f.glyphs.erase('H');
  f.glyphs.erase('q');
  const ComputedFont computed = ComputeFontPatterns(Entry("Odd"), r, nullptr);
  ASSERT_TRUE(computed.characters[std::size_t(CharIndex('j'))].moved);
  const TFontProportions p = ProportionsOf(computed);
  const CharacterOutcome& j = computed.characters[std::size_t(CharIndex('j'))];
  EXPECT_EQ(p.glyphs[std::size_t(CharIndex('j'))],
            (TGlyphProportion{std::int16_t(j.inkBox.Right - j.inkBox.Left + 1), std::int16_t(j.inkBox.Top - j.origin.y),
                              std::int16_t(j.inkBox.Bottom + 1 - j.origin.y)}));
  EXPECT_EQ(p.glyphs[std::size_t(CharIndex('j'))].bottom, 480);
  EXPECT_LT(p.glyphs[std::size_t(CharIndex('j'))].top, 0);
  EXPECT_FALSE(p.glyphs[std::size_t(CharIndex('q'))].present());
  EXPECT_FALSE(p.glyphs[std::size_t(CharIndex('H'))].present());
  // Without "H": the mean of E, I, L and T.
  int sum = 0;
  for (char c : {'E', 'I', 'L', 'T'}) sum += PlainGlyph(CharIndex(c), 0).height();
  EXPECT_EQ(p.capHeight, sum / 4);
}

class RecordedDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    db.SetDataDirectory(box.str());
    AddPlainFont(r, "Serif", ' ', 1);
    AddPlainFont(r, "Sans", '1', 4);
  }
  test::Sandbox box;
  TDatabase db;
  FakeRasteriser r;
};

// Generating a font writes its proportions beside its patterns.
TEST_F(RecordedDatabase, GeneratingAFontRecordsItsProportions) {
  ASSERT_EQ(GenerateFont(db, Entry("Serif"), r, nullptr), 0);
  ASSERT_EQ(GenerateFont(db, Entry("Sans", '1'), r, nullptr), 1);
  const TProportionReader reader(db);
  ASSERT_TRUE(reader.HasFile());
  for (int n : {0, 1}) {
    const auto p = reader.Read(n);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->glyphs[std::size_t(CharIndex('x'))], PlainGlyph(CharIndex('x'), n == 0 ? 1 : 4));
  }
}

TEST_F(RecordedDatabase, BuildingADatabaseRecordsEachFont) {
  std::vector<FontJob> jobs{{Entry("Serif")}, {Entry("Missing")}, {Entry("Sans", '1')}};
  const BuildResult result = BuildDatabase(db, jobs, [] {
    auto f = std::make_unique<FakeRasteriser>();
    AddPlainFont(*f, "Serif", ' ', 1);
    AddPlainFont(*f, "Sans", '1', 4);
    return f;
  }, 2);
  ASSERT_EQ(result.numbers.size(), 2u);
  const TProportionReader reader(db);
  EXPECT_EQ(reader.Read(result.numbers[0])->glyphs[7], PlainGlyph(7, 1));
  EXPECT_EQ(reader.Read(result.numbers[1])->glyphs[7], PlainGlyph(7, 4));
}

// A database made before the file existed gains it; fonts no longer
// installed stay unknown.
TEST_F(RecordedDatabase, AnOlderDatabaseGainsTheFile) {
  ASSERT_EQ(GenerateFont(db, Entry("Serif"), r, nullptr), 0);
  ASSERT_EQ(GenerateFont(db, Entry("Sans", '1'), r, nullptr), 1);
  AddPlainFont(r, "Gone", ' ');
  ASSERT_EQ(GenerateFont(db, Entry("Gone"), r, nullptr), 2);
  std::filesystem::remove(box / kProportionFileName);
  FakeRasteriser now;
  AddPlainFont(now, "Serif", ' ', 1);
  AddPlainFont(now, "Sans", '1', 4);
  std::vector<int> seen;
  EXPECT_EQ(RecordAllProportions(db, now, [&](int done, int total) {
              EXPECT_EQ(total, 3);
              seen.push_back(done);
            }),
            2);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  const TProportionReader reader(db);
  EXPECT_EQ(reader.Read(0)->glyphs[9], PlainGlyph(9, 1));
  EXPECT_EQ(reader.Read(1)->glyphs[9], PlainGlyph(9, 4));
  EXPECT_FALSE(reader.Read(2));
}

}  // namespace
}  // namespace zor
