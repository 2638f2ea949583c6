#include "engine/recognition/palette_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/recognition/pattern_finder.h"
#include "recognition_test_support.h"

namespace zor {
namespace {

// ------------------------------------------------------------ character grid

TEST(CharLayoutTest, RowsOfTheGrid) {
  // Each row of four cells as it reads on screen; '.' for a blank cell.
  const std::vector<std::string> rows{"ABCD", "EFGH", "IJKL", "MNOP", "QRST", "UVWX", "YZ..",
                                      "abcd", "efgh", "ijkl", "mnop", "qrst", "uvwx", "yz..",
                                      "1234", "5678", "90.."};
  ASSERT_EQ(static_cast<int>(rows.size()), kCharGridRows);
  for (int r = 0; r < kCharGridRows; ++r) {
    for (int c = 0; c < kCharGridColumns; ++c) {
      const char want = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      const int cell = r * kCharGridColumns + c;
      EXPECT_EQ(CharLayoutAt(cell), want == '.' ? ' ' : want) << "cell " << cell;
      EXPECT_EQ(CellCharIndex(cell), want == '.' ? -1 : CharIndex(want)) << "cell " << cell;
    }
  }
  EXPECT_EQ(CharLayoutAt(-1), ' ');
  EXPECT_EQ(CharLayoutAt(kCharGridCells), ' ');
  EXPECT_EQ(CellCharIndex(kCharGridCells), -1);
}

TEST(CharLayoutTest, EveryCharacterHasExactlyOneCell) {
  std::vector<int> seen(kCharCount, 0);
  for (int cell = 0; cell < kCharGridCells; ++cell)
    if (CellCharIndex(cell) >= 0) ++seen[static_cast<std::size_t>(CellCharIndex(cell))];
  for (int ch = 0; ch < kCharCount; ++ch) {
    EXPECT_EQ(seen[static_cast<std::size_t>(ch)], 1) << "character " << ch;
    EXPECT_EQ(CellCharIndex(CellOfChar(ch)), ch);
  }
  struct { int ch; int cell; } cases[] = {{0, 0}, {25, 25}, {26, 28}, {51, 53}, {53, 56}, {61, 64}, {52, 65}};
  for (const auto& c : cases) EXPECT_EQ(CellOfChar(c.ch), c.cell) << "character " << c.ch;
  EXPECT_EQ(CellOfChar(-1), -1);
  EXPECT_EQ(CellOfChar(62), -1);
}

// ------------------------------------------------------------ cell colours

TEST(CellStateTest, StatesFromSlotAndClass) {
  struct Case { std::uint8_t slot; int matchClass; TCellState state; } cases[] = {
      {chsEmpty, 0, csEmpty},       {chsMarked, 9, csMarked},     {chsSearched, 0, csBestMatch},
      {chsSearched, 1, csNearMatch}, {chsSearched, 3, csNearMatch}, {chsSearched, 4, csNoMatch},
      {chsSearched, 9, csNoMatch},  {chsSearched, 10, csNoMatch}, {2, 0, csEmpty}};
  for (const auto& c : cases)
    EXPECT_EQ(CharCellState(c.slot, c.matchClass), c.state)
        << "slot " << int(c.slot) << " class " << c.matchClass;
}

TEST(CellStateTest, ColoursOfTheFiveStates) {
  struct Case { TCellState state; Rgb background; Rgb letter; } cases[] = {
      {csEmpty, 0xFFFFFF, 0x000000},     {csMarked, 0x000000, 0xFFFFFF},
      {csBestMatch, 0x008000, 0xFFFFFF}, {csNearMatch, 0xFFFF00, 0x000000},
      {csNoMatch, 0xFF0000, 0xFFFFFF}};
  for (const auto& c : cases) {
    EXPECT_EQ(CellColours(c.state).Background, c.background) << "state " << c.state;
    EXPECT_EQ(CellColours(c.state).Letter, c.letter) << "state " << c.state;
  }
}

// After a run in which the best font is in class 0 for "a", in class 2 for
// "b" and missing from "c": green, yellow and red cells; "d" marked but not
// searched stays black, "e" empty stays white.
class PaletteRunTest : public ::testing::Test {
 protected:
  PaletteRunTest() : database(db.dir()), finder(database, marked, LoadThresholds()) {
    db.writeCatalogue(3);
  }
  test::TestDatabase db;
  TDatabase database;
  TMarkedCharacterBuffer marked;
  TPatternFinder finder;
};

TEST_F(PaletteRunTest, CellsShowTheBestFontsClassPerCharacter) {
  const int a = CharIndex('a'), b = CharIndex('b'), c = CharIndex('c'), d = CharIndex('d');
  for (const int ch : {a, b, c}) finder.SetSlot(ch, chsSearched);
  finder.InsertScore(a, 1, 0.005, 36);  // 99.5: class 0 on its own
  finder.InsertScore(b, 1, 0.05, 36);   // 95.0: class 2
  finder.InsertScore(b, 2, 0.06, 36);
  finder.InsertScore(c, 2, 0.01, 36);   // font 1 missing from "c"
  marked.MarkedRect = TRect{0, 0, 100, 100};
  marked.MarkedCounts = test::UniformCounts(100);
  ASSERT_EQ(finder.SetSlot(d, chsMarked), srDone);
  finder.BuildConclusion();
  ASSERT_GE(finder.Count(), 1);
  ASSERT_EQ(finder.Entry(0).Font, 1);

  struct Case { int ch; TCellState state; Rgb background; Rgb letter; } cases[] = {
      {a, csBestMatch, kDarkGreen, kWhite}, {b, csNearMatch, kYellow, kBlack},
      {c, csNoMatch, kRed, kWhite},         {d, csMarked, kBlack, kWhite},
      {CharIndex('e'), csEmpty, kWhite, kBlack}, {-1, csEmpty, kWhite, kBlack}};
  for (const auto& k : cases) {
    const TCellState s = CharCellState(finder, k.ch, 0);
    EXPECT_EQ(s, k.state) << "character " << k.ch;
    EXPECT_EQ(CellColours(s), (TCellColours{k.background, k.letter})) << "character " << k.ch;
  }
  // With no entry selected every searched cell is red.
  EXPECT_EQ(CharCellState(finder, a, -1), csNoMatch);
  // Entry 1 (font 2) colours by its own lists: missing from "a", class 2 in "b", class 1 in "c".
  EXPECT_EQ(CharCellState(finder, a, 1), csNoMatch);
  EXPECT_EQ(CharCellState(finder, c, 1), csNearMatch);
}

// ------------------------------------------------------------ tools

TEST(ToolGridTest, CellsToTools) {
  struct Case { int column, row, tool; } cases[] = {
      {0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {0, 1, 3}, {1, 1, 4}, {2, 1, 5},
      {3, 0, -1}, {0, 2, -1}, {-1, 0, -1}};
  for (const auto& c : cases) EXPECT_EQ(ToolAtCell(c.column, c.row), c.tool);
}

std::string ToolFlags(const TToolStates& s) {
  std::string out;
  for (int t = 0; t < kPaletteToolCount; ++t)
    out += s.Selected(t) ? (s.Enabled(t) ? 'S' : 's') : (s.Enabled(t) ? 'e' : '-');
  return out + " current " + std::to_string(s.Current());
}

TEST(ToolStatesTest, Sequences) {
  // Each step: an operation and the flags after it ('e' enabled, '-' disabled,
  // 'S' selected and enabled, 's' selected but disabled).
  struct Step { char op; int arg; bool value; const char* after; };
  const std::vector<Step> steps{
      {'s', 0, false, "s----- current 0"},  // the start: all disabled, tool 0 selected
      {'s', 3, false, "s----- current 0"},  // a disabled tool gives tool 0
      {'e', 63, true, "Seeeee current 0"},
      {'s', 1, false, "eSeeee current 1"},
      {'e', 38, false, "S--ee- current 0"},  // disabling the current polygon selects the wand
      {'s', 2, false, "S--ee- current 0"},  // rectangle is disabled now
      {'s', 3, false, "e--Se- current 3"},
      {'e', 38, true, "eeeSee current 3"},
      {'e', 2, false, "e-eSee current 3"},  // the current tool is not in the mask: kept
      {'e', 8 | 64 | 128, false, "S-e-ee current 0"},  // bits past the six are ignored
      {'s', 99, false, "S-e-ee current 0"},
      {'s', -1, false, "S-e-ee current 0"},
  };
  TToolStates s;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& st = steps[i];
    if (st.op == 's') s.Select(st.arg); else s.Enable(st.arg, st.value);
    EXPECT_EQ(ToolFlags(s), st.after) << "step " << i;
  }
}

}  // namespace
}  // namespace zor
