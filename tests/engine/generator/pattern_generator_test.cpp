/*
 * Exercises the path from a font's glyphs to the records a database stores for them.
 * ComputeFontPatterns draws each of the 62 characters on a 608-pixel surface, shifts or enlarges
 * when ink meets the left or top edge, and counts the ink; StoreFontPatterns writes the finished
 * font, and GenerateFont does both. The fake rasteriser draws plain rectangles, so positions and
 * counts can be worked out beforehand. Some tests inspect the computed outcomes, others read the
 * log, the catalogue and the pattern files back from a sandbox.
 */
#include "engine/generator/pattern_generator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/errors.h"
#include "fake_rasteriser.h"
#include "support/sandbox.h"

namespace zor {
namespace {

using test::AddPlainFont;
using test::FakeGlyph;
using test::FakeRasteriser;

// The order matters: characters are worked through in it, so characters[0] of a computed font is A
// and characters[1] is B.
const std::string kAll = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

class RecordingStatus : public IGeneratorStatus {
 public:
  void ShowStatus(const std::string& text) override { texts.push_back(text); }
  // The width is enough, as the expected surfaces are known by one size, 608 or 1824.
  void ShowSurface(const MonoBitmap& surface) override { surfaceSizes.push_back(surface.width()); }
  void CharacterDone(char c) override { done.push_back(c); }
  // Counts finished characters: with abortAfter at 3 the request comes once A, B and C are done. A
  // negative value never aborts.
  bool AbortRequested() override { return abortAfter >= 0 && int(done.size()) >= abortAfter; }

  std::vector<std::string> texts;
  std::vector<int> surfaceSizes;
  std::string done;
  int abortAfter = -1;
};

// The counts the recognition gives the same glyph drawn anywhere inside a
// roomy bitmap: what a stored pattern must equal when nothing was clipped.
TFeatureCounts ReferenceCounts(const FakeGlyph& g) {
  MonoBitmap b(3000, 3000);
  // The shift of 1100 keeps negative coordinates on the bitmap: a glyph from -400 to 400 lands
  // between 700 and 1500.
  for (const TRect& r : g.rects) b.fillRect(1100 + r.Left, 1100 + r.Top, 1100 + r.Right, 1100 + r.Bottom, true);
  const InkFeatures f = ComputeInkFeatures(b);
  // A glyph that yields no counts cannot serve as a reference and fails the calling test here.
  EXPECT_TRUE(f.hasCounts);
  return f.counts;
}

class PatternGeneratorTest : public ::testing::Test {
 protected:
  // The handles only create the empty database files and are closed before db is pointed at the
  // same folder. If creation fails, the test body does not run.
  void SetUp() override {
    TDatabaseHandles h;
    h.SetDatabaseDirectory(0, box.str());
    ASSERT_TRUE(h.CreateDatabase(0));
    h.CloseDatabase(0);
    db.SetDataDirectory(box.str());
  }
  std::string Log() const { return box.readFile("info.txt"); }
  // There is one file for each character, with records of fixed size in the order of the font
  // numbers. Font 1 starts one record in, so its file must hold at least two.
  TFeatureCounts Stored(std::int32_t font, char c) const {
    const std::string bytes = box.readFile("DTA/c" + std::to_string(CharIndex(c)));
    EXPECT_GE(bytes.size(), std::size_t(font + 1) * kPatternRecordSize);
    // EXPECT_GE reports a short file but carries on, so this return keeps the decoding inside the
    // bytes read.
    if (bytes.size() < std::size_t(font + 1) * kPatternRecordSize) return {};
    return DecodeCounts(reinterpret_cast<const std::uint8_t*>(bytes.data()) + font * kPatternRecordSize);
  }
  static TFontEntry Entry(const std::string& name, char style = ' ', int picture = 1) {
    return TFontEntry{name, "PRI", picture, style};
  }

  // Declared before db so that it is destroyed after it: the folder outlives the database object
  // that uses it.
  test::Sandbox box;
  TDatabase db;
  FakeRasteriser r;
};

TEST_F(PatternGeneratorTest, NewFontThenRegeneratedFontKeepsNumberAndCatalogue) {
  const auto plain = AddPlainFont(r, "Serif", ' ');  // a copy: the next call reshapes it
  ASSERT_EQ(GenerateFont(db, Entry("Serif"), r, nullptr), 0);
  EXPECT_EQ(Log(), "Serif  (Neu)  Idx=0\r\n\r\n");
  ASSERT_EQ(db.FontCount(), 1);
  EXPECT_EQ(db.ReadFontEntry(0), Entry("Serif"));
  for (char c : kAll) EXPECT_EQ(Stored(0, c), ReferenceCounts(plain.glyphs.at(c))) << c;
  // The drawing font is the entry's, at the generator's cell height.
  ASSERT_FALSE(r.selects.empty());
  EXPECT_EQ(r.selects.front().kind, FontSize::Kind::CellHeight);
  EXPECT_EQ(r.selects.front().pixels, 512);

  // Same identity, other shapes and picture number: the records change, the
  // catalogue does not.
  const std::string catalogue = box.readFile("FONTLIST.IDX");
  const auto& changed = AddPlainFont(r, "Serif", ' ', 5);
  ASSERT_EQ(GenerateFont(db, Entry("Serif", ' ', 9), r, nullptr), 0);
  EXPECT_EQ(Log(), "Serif  (Neu)  Idx=0\r\n\r\nSerif  (Überschreiben)  Idx=0\r\n\r\n");
  EXPECT_EQ(box.readFile("FONTLIST.IDX"), catalogue);
  for (char c : kAll) EXPECT_EQ(Stored(0, c), ReferenceCounts(changed.glyphs.at(c))) << c;
  // Guards the comparison above: had both shapes the same counts, it would pass even if nothing
  // had been rewritten.
  EXPECT_NE(Stored(0, 'A'), ReferenceCounts(plain.glyphs.at('A')));

  // Another style is another font.
  AddPlainFont(r, "Serif", '3', 2);
  ASSERT_EQ(GenerateFont(db, Entry("Serif", '3'), r, nullptr), 1);
  EXPECT_EQ(Log(), "Serif  (Neu)  Idx=0\r\n\r\nSerif  (Überschreiben)  Idx=0\r\n\r\n"
                   "Serif <bol,ita>  (Neu)  Idx=1\r\n\r\n");
  EXPECT_EQ(db.FontCount(), 2);
  EXPECT_EQ(db.ReadFontEntry(1), Entry("Serif", '3'));
}

TEST_F(PatternGeneratorTest, StatusLineNamesCharacterNumberAndSurface) {
  AddPlainFont(r, "Serif", ' ');
  GenerateFont(db, Entry("Serif"), r, nullptr);  // font 0
  AddPlainFont(r, "Sans", '1');
  RecordingStatus status;
  ASSERT_EQ(GenerateFont(db, Entry("Sans", '1'), r, &status), 1);
  // One message for each character, since every plain glyph fits at the first try.
  ASSERT_EQ(status.texts.size(), 62u);
  // The blank after the size is part of the text; a message such as "new position" would follow
  // it.
  EXPECT_EQ(status.texts.front(), "Sans \"A\" Index:1 Bitmap:608 ");
  EXPECT_EQ(status.texts.back(), "Sans \"9\" Index:1 Bitmap:608 ");
  EXPECT_EQ(status.done, kAll);
  EXPECT_EQ(status.surfaceSizes, std::vector<int>(62, 608));
}

// One special "A" in an otherwise plain font: where it lands and what is shown.
struct PlacementCase {
  const char* label;
  // First the advance, then rectangles relative to the point where the text is drawn, with right
  // and bottom exclusive.
  FakeGlyph glyph;
  int surface;                           // surface the record comes from
  std::vector<std::pair<int, std::string>> statuses;  // surface and message shown for "A"
  // Whether the last drawing kept clear of the edges.
  bool fits;
  bool tooLarge;                         // error line logged
  bool unclipped;                        // record equals the unclipped reference
};

// X on the 608 surface for advance 100 is (608 - 100) / 2 + 5 = 259; Y is 15.
const PlacementCase kPlacements[] = {
    {"inside", {100, {{10, 50, 90, 400}}}, 608, {{608, ""}}, true, false, true},
    {"touches left edge", {100, {{-259, 50, 60, 400}}}, 608, {{608, ""}, {608, "new position"}}, true, false, true},
    {"touches top edge", {100, {{10, -15, 90, 400}}}, 608, {{608, ""}, {608, "new position"}}, true, false, true},
    {"reaches last column and row", {100, {{10, 50, 349, 593}}}, 608, {{608, ""}}, true, false, true},
    {"crosses left edge", {100, {{-262, 50, 60, 400}}}, 1824,
     {{608, ""}, {608, "new position"}, {1824, ""}}, true, false, true},
    {"wider than 608", {100, {{-400, 50, 400, 400}}}, 1824,
     {{608, ""}, {608, "new position"}, {1824, ""}}, true, false, true},
    {"too large even for 1824", {100, {{10, -100, 90, 400}}}, 1824,
     {{608, ""}, {608, "new position"}, {1824, ""}, {1824, "new position"}}, false, true, false},
};

class PlacementTest : public PatternGeneratorTest, public ::testing::WithParamInterface<PlacementCase> {};

// An offset of -259 puts ink in column 0, and one pixel to the right clears it. With -262 the ink
// starts at -3 and still meets the edge after the shift, so the 1824 surface is used, where x is
// (1824 - 100) / 2 + 5 = 867 and the ink starts at 605. On the right, 259 + 349 = 608 is an
// exclusive bound: the ink ends in column 607 and needs no second try.
TEST_P(PlacementTest, InkLandsInsideOrIsReported) {
  const PlacementCase& pc = GetParam();
  // AddPlainFont returns the stored font itself, so this replaces A and leaves the other
  // characters plain.
  AddPlainFont(r, "Serif", '2').glyphs['A'] = pc.glyph;
  RecordingStatus status;
  // The 4 is the font number that appears as "Index:4" in the messages.
  const ComputedFont font = ComputeFontPatterns(Entry("Serif", '2'), r, &status, 4);
  ASSERT_TRUE(font.complete);
  const CharacterOutcome& a = font.characters[0];
  EXPECT_EQ(a.character, 'A');
  EXPECT_EQ(a.surfaceSize, pc.surface);
  EXPECT_EQ(a.fits, pc.fits);
  std::vector<std::string> expectedTexts;
  for (const auto& [size, message] : pc.statuses)
    expectedTexts.push_back("Serif \"A\" Index:4 Bitmap:" + std::to_string(size) + " " + message);
  // Must stop the test on failure, because the lines below read that many messages and one more.
  ASSERT_GT(status.texts.size(), expectedTexts.size());
  const std::vector<std::string> shown(status.texts.begin(), status.texts.begin() + std::ptrdiff_t(expectedTexts.size()));
  EXPECT_EQ(shown, expectedTexts);
  // B follows at once, so A was not tried more often than listed.
  EXPECT_EQ(status.texts[expectedTexts.size()], "Serif \"B\" Index:4 Bitmap:608 ");
  if (pc.fits) {
    // Ink in column 0 or row 0 looks the same as ink cut off there, so a glyph that fits must
    // leave both free.
    EXPECT_GT(a.inkBox.Left, 0);
    EXPECT_GT(a.inkBox.Top, 0);
    // Right and Bottom name the last inked column and row, so 607 is still allowed on a 608
    // surface.
    EXPECT_LT(a.inkBox.Right, pc.surface);
    EXPECT_LT(a.inkBox.Bottom, pc.surface);
  }
  if (pc.unclipped) {
    EXPECT_EQ(a.counts, ReferenceCounts(pc.glyph));
  }
  EXPECT_EQ(a.errorLine.empty(), !pc.tooLarge);
  // Every other character is untouched by A's trouble.
  EXPECT_EQ(font.characters[1].surfaceSize, 608);
  EXPECT_TRUE(font.characters[1].errorLine.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PlacementTest, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores here, so
                           // "wider than 608" becomes "wider_than_608". Labels must stay distinct
                           // after the replacement.
                           std::string n = info.param.label;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST_F(PatternGeneratorTest, LeftEdgeGlyphIsRedrawnOnePixelRight) {
  AddPlainFont(r, "Serif", ' ').glyphs['A'] = FakeGlyph{100, {{-259, 50, 60, 400}}};
  const ComputedFont font = ComputeFontPatterns(Entry("Serif"), r, nullptr);
  const CharacterOutcome& a = font.characters[0];
  ASSERT_GE(r.draws.size(), 2u);
  EXPECT_EQ(r.draws[0].x, (608 - 100) / 2 + 5);
  EXPECT_EQ(r.draws[0].y, 15);
  EXPECT_EQ(r.draws[1].x, r.draws[0].x + 1);
  EXPECT_EQ(r.draws[1].y, 15);
  EXPECT_TRUE(a.moved);
  // 260 - 259 = 1: the shift leaves exactly one free column.
  EXPECT_EQ(a.inkBox.Left, 1);
  EXPECT_EQ(a.inkBox.Top, 15 + 50);
  EXPECT_EQ(r.draws[2].text, "B");  // no third drawing of A
}

TEST_F(PatternGeneratorTest, TopEdgeGlyphMovesDownAndWideGlyphCentresOnLargeSurface) {
  auto& font = AddPlainFont(r, "Serif", ' ');
  font.glyphs['A'] = FakeGlyph{100, {{10, -15, 90, 400}}};
  font.glyphs['B'] = FakeGlyph{1000, {{0, 50, 1000, 400}}};
  const ComputedFont computed = ComputeFontPatterns(Entry("Serif"), r, nullptr);
  // Row 15 - 15 = 0 was touched, so the origin moved down by one to 16 and the ink starts in row
  // 1.
  EXPECT_EQ(computed.characters[0].origin.y, 16);
  EXPECT_EQ(computed.characters[0].inkBox.Top, 1);
  // B: 1000 wide does not fit 608 (x = -191), then (1824 - 1000) / 2 + 5 = 417.
  const CharacterOutcome& b = computed.characters[1];
  EXPECT_EQ(b.surfaceSize, 1824);
  EXPECT_EQ(b.origin.x, 417);
  EXPECT_EQ(b.inkBox.Left, 417);
  // The glyph's right edge is exclusive and the ink box's inclusive: 417 + 1000 - 1 = 1416.
  EXPECT_EQ(b.inkBox.Right, 1416);
  std::vector<int> bSurfaces;
  for (const auto& d : r.draws)
    if (d.text == "B") bSurfaces.push_back(d.surfaceWidth);
  // The first try, the shifted one, and one on the large surface, where the ink starts at 417 and
  // no shift is needed.
  EXPECT_EQ(bSurfaces, (std::vector<int>{608, 608, 1824}));
}

TEST_F(PatternGeneratorTest, TooLargeCharacterIsLoggedAndStillStored) {
  auto& font = AddPlainFont(r, "Big", ' ');
  font.glyphs['W'] = FakeGlyph{100, {{-3000, 50, 3000, 400}}};
  ASSERT_EQ(GenerateFont(db, Entry("Big"), r, nullptr), 0);
  // The error line stands between the font's heading and the blank line that closes its entry.
  EXPECT_EQ(Log(), "Big  (Neu)  Idx=0\r\n!!!  FEHLER  !!!  Buchstabe zu gross \"W\"\r\n\r\n");
  // The clipped drawing still gives a real record.
  const TFeatureCounts w = Stored(0, 'W');
  int black = 0;
  for (const auto& cell : w) {
    // The total of a cell holds for clipped ink too. An empty record would fail here, and the sum
    // of black below shows that some ink was counted.
    EXPECT_EQ(cell.Black + cell.White, 4096);
    black += cell.Black;
  }
  EXPECT_GT(black, 0);
}

TEST_F(PatternGeneratorTest, MissingOrBlankCharactersGetRecordsThatMatchNothing) {
  auto& font = AddPlainFont(r, "Thin", ' ');
  font.glyphs.erase('g');                    // the font lacks it
  font.glyphs['7'] = FakeGlyph{120, {}};     // present but draws nothing
  ASSERT_EQ(GenerateFont(db, Entry("Thin"), r, nullptr), 0);
  // Both characters still take up a record, as the position in the file is what ties a record to
  // its font. The empty counts decode to -1 for every feature.
  for (char c : std::string("g7")) {
    EXPECT_EQ(Stored(0, c), TFeatureCounts{}) << c;
    for (float v : CountsToFeatures(Stored(0, c))) EXPECT_EQ(v, -1.0f);
  }
  EXPECT_EQ(Stored(0, 'h'), ReferenceCounts(font.glyphs.at('h')));
  for (const auto& d : r.draws) EXPECT_NE(d.text, "g");  // no substitute glyph drawn
  // Neither a missing nor a blank character is logged as an error.
  EXPECT_EQ(Log(), "Thin  (Neu)  Idx=0\r\n\r\n");
}

TEST_F(PatternGeneratorTest, UnknownFontIsRefusedAndNothingIsWritten) {
  AddPlainFont(r, "Serif", ' ');
  RecordingStatus status;
  // Serif is installed, but only in the plain style; the style has to match as well as the name.
  EXPECT_THROW(GenerateFont(db, Entry("Serif", '1'), r, &status), ZorError);
  EXPECT_THROW(GenerateFont(db, Entry("Nowhere"), r, &status), ZorError);
  // The font is looked up before the first write, so even the log has not been started.
  EXPECT_FALSE(std::filesystem::exists(box / "info.txt"));
  EXPECT_EQ(std::filesystem::file_size(box / "FONTLIST.IDX"), 0u);
  for (int i = 0; i < kCharCount; ++i)
    EXPECT_EQ(std::filesystem::file_size(box / ("DTA/c" + std::to_string(i))), 0u) << i;
  EXPECT_TRUE(r.draws.empty());
  EXPECT_TRUE(status.texts.empty());
}

TEST_F(PatternGeneratorTest, AbortStopsAfterTheCurrentCharacterAndWritesNothing) {
  AddPlainFont(r, "Serif", ' ');
  RecordingStatus status;
  status.abortAfter = 3;
  // -1 stands for an aborted run, where a finished one returns the font's number.
  EXPECT_EQ(GenerateFont(db, Entry("Serif"), r, &status), -1);
  EXPECT_EQ(status.done, "ABC");
  EXPECT_FALSE(std::filesystem::exists(box / "info.txt"));
  EXPECT_EQ(db.FontCount(), 0);
  // A default ComputedFont is not marked complete, and storing refuses it, so a partly computed
  // font cannot reach the files.
  EXPECT_THROW(StoreFontPatterns(db, Entry("Serif"), ComputedFont{}), ZorError);
}

TEST_F(PatternGeneratorTest, SplitComputationStoresWhatGenerateFontStores) {
  AddPlainFont(r, "Serif", ' ', 1);
  AddPlainFont(r, "Mono", '2', 3);
  test::Sandbox other;
  {
    TDatabaseHandles h;
    h.SetDatabaseDirectory(0, other.str());
    ASSERT_TRUE(h.CreateDatabase(0));
  }
  TDatabase second(other.str());
  // The repeated Serif takes the overwriting path: it replaces record 0 and adds no third.
  for (const auto& e : {Entry("Serif"), Entry("Mono", '2'), Entry("Serif")}) {
    GenerateFont(db, e, r, nullptr);
    // Computed without a font number, which affects only the status messages here; the number is
    // settled when the font is stored.
    const ComputedFont computed = ComputeFontPatterns(e, r, nullptr);
    StoreFontPatterns(second, e, computed);
  }
  EXPECT_EQ(box.readFile("info.txt"), other.readFile("info.txt"));
  EXPECT_EQ(box.readFile("FONTLIST.IDX"), other.readFile("FONTLIST.IDX"));
  for (int i = 0; i < kCharCount; ++i) {
    const std::string name = "DTA/c" + std::to_string(i);
    EXPECT_EQ(box.readFile(name), other.readFile(name)) << name;
    // Three runs, but two fonts, hence two records in each file.
    EXPECT_EQ(box.readFile(name).size(), 2u * kPatternRecordSize);
  }
}

TEST(RawInkBoxTest, FindsTheInclusiveBoundsOrReportsNoInk) {
  struct Case {
    int w, h;
    std::vector<TPoint> ink;
  };
  // The points lie in corners, in last columns and on both sides of column 64, with widths that
  // are not multiples of 64.
  const Case cases[] = {
      {608, 608, {{0, 0}}},
      {608, 608, {{607, 607}, {63, 64}}},
      {100, 30, {{64, 3}, {63, 29}, {99, 10}}},
      {1824, 1824, {{1000, 5}, {5, 1000}, {1823, 1823}}},
  };
  for (const Case& c : cases) {
    MonoBitmap b(c.w, c.h);
    // Starts inside out, so the first point replaces all four bounds.
    TRect expected{c.w, c.h, -1, -1};
    for (const TPoint& p : c.ink) {
      b.setPixel(p.x, p.y, true);
      expected = {std::min(expected.Left, p.x), std::min(expected.Top, p.y),
                  std::max(expected.Right, p.x), std::max(expected.Bottom, p.y)};
    }
    TRect box;
    ASSERT_TRUE(RawInkBox(b, box));
    EXPECT_EQ(box, expected);
    // FindInkBox takes the area to search and narrows it to the ink; both functions must agree.
    TRect find{0, 0, c.w, c.h};
    FindInkBox(b, find);
    EXPECT_EQ(box, find);
  }
  TRect box{1, 2, 3, 4};
  EXPECT_FALSE(RawInkBox(MonoBitmap(608, 608), box));
  // Without ink the caller's rectangle stays as it was, so the return value has to be checked
  // before it is used.
  EXPECT_EQ(box, (TRect{1, 2, 3, 4}));
}

}  // namespace
}  // namespace zor
