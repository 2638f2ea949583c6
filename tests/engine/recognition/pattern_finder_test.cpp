/*
 * Drives TPatternFinder through its whole cycle: a marked character is stored in a slot, compared
 * with the pattern records of each font, ranked in a score list, and the lists are merged into a
 * conclusion of best fonts. TestDatabase writes small catalogues and pattern files whose distances
 * can be worked out by hand, and HookRecorder logs the calls made to the windows, so the tests can
 * check their order as well as the results. Marking has to come before searching, because a search
 * takes its query from the slot. The larger search test compares the finder with a plain loop,
 * over several thread counts and both kernels.
 */
#include "engine/recognition/pattern_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <stdexcept>

#include "recognition_test_support.h"

namespace zor {
namespace {

using test::HookRecorder;
using test::TestDatabase;
using test::UniformCounts;
using Log = std::vector<std::string>;

// The events told, in no order: for events that observers take one by one,
// whose order decides nothing they show.
Log Unordered(Log log) {
  // The log is taken by value, so sorting leaves the recorder's own log in its order.
  std::sort(log.begin(), log.end());
  return log;
}

class FinderTest : public ::testing::Test {
 protected:
  FinderTest() : database(db.dir()), finder(database, marked, LoadThresholds(), rec.hooks()) {
    // With a page open, storing a character also tells SelectionConsumed. Tests of the closed
    // state switch this off first.
    finder.SetPageOpen(true);
  }

  // A current character with the given counts and a squared box whose
  // Right - Left is width.
  void SetCurrent(const TFeatureCounts& counts, int width = 100) {
    // Box and counts are written directly, without a bitmap or UpdateMarkedCharacter, so a test
    // can choose any width and any counts independently of each other.
    marked.MarkedRect = TRect{10, 10, 10 + width, 10 + width};
    marked.MarkedCounts = counts;
  }
  // Names a character as the palette does and forgets the calls it made.
  void Mark(int ch, const TFeatureCounts& counts) {
    SetCurrent(counts);
    // Storing uses up the current character, so SetCurrent has to run before each SetSlot that
    // marks. The slot must be empty, or the answer is srOccupied and the assertion fails.
    ASSERT_EQ(finder.SetSlot(ch, chsMarked), srDone);
    rec.log.clear();
  }

  // Members are built in this order and destroyed in reverse. The database needs the folder of db,
  // and the finder is built from database, marked and the hooks of rec, so it has to stay last.
  TestDatabase db;
  TDatabase database;
  TMarkedCharacterBuffer marked;
  HookRecorder rec;
  TPatternFinder finder;
};

// ---------------------------------------------------------------- slots

TEST_F(FinderTest, StartsEmpty) {
  for (int i = 0; i < kCharCount; ++i) EXPECT_EQ(finder.SlotState(i), chsEmpty);
  EXPECT_EQ(finder.Count(), 0);
  EXPECT_EQ(finder.CharsWithHits(), 0);
  EXPECT_EQ(finder.FirstSlotInState(chsMarked), -1);
  EXPECT_EQ(finder.StoredCharCount(), 0);
}

struct KeyCase {
  // Unsigned, so that a key above 127 such as 0xE4 stays 228 instead of turning negative where
  // plain char is signed.
  unsigned char key;
  int slot;  // -1: no slot
};

class KeySlotTest : public FinderTest, public ::testing::WithParamInterface<KeyCase> {};

// Follows one slot through its life: empty, marked, refused when marked again, and empty once
// more. Keys that CharIndex maps to -1 stop after the index check.
TEST_P(KeySlotTest, AKeyStoresTheCurrentCharacterInItsSlot) {
  const int ch = CharIndex(GetParam().key);
  EXPECT_EQ(ch, GetParam().slot);
  if (ch < 0) return;  // the palette does nothing for such keys
  const TFeatureCounts counts = UniformCounts(1024);
  SetCurrent(counts);
  EXPECT_EQ(finder.SetSlot(ch, chsMarked), srDone);
  EXPECT_EQ(finder.SlotState(ch), chsMarked);
  EXPECT_EQ(finder.Slot(ch).Features, CountsToFeatures(counts));
  EXPECT_FALSE(marked.HasMarkedCharacter());
  EXPECT_EQ(Unordered(rec.log), Unordered({"ResultAvailable 1", "SelectionConsumed"}));
  EXPECT_EQ(finder.CountSlotsInState(chsMarked), 1);
  // Picking it again is what clears it; storing again reports the slot taken.
  SetCurrent(counts);
  // The refusal must leave the current character in place, so the user can still put it into
  // another slot. Only a successful store takes it away.
  EXPECT_EQ(finder.SetSlot(ch, chsMarked), srOccupied);
  EXPECT_TRUE(marked.HasMarkedCharacter());
  rec.log.clear();
  // Clearing works although a current character is waiting, and reports 0 because this was the
  // only stored character.
  EXPECT_EQ(finder.SetSlot(ch, chsEmpty), srDone);
  EXPECT_EQ(finder.SlotState(ch), chsEmpty);
  EXPECT_EQ(rec.log, (Log{"ResultAvailable 0"}));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeySlotTest,
                         ::testing::Values(KeyCase{'A', 0}, KeyCase{'Z', 25}, KeyCase{'a', 26},
                                           KeyCase{'z', 51}, KeyCase{'0', 52}, KeyCase{'9', 61},
                                           KeyCase{0xE4, -1}, KeyCase{'-', -1}, KeyCase{' ', -1}));

struct WidthCase {
  int width;  // Right - Left
  bool tip;
};

class MinCharWidthTest : public FinderTest, public ::testing::WithParamInterface<WidthCase> {};

// The limit lies between 79 and 80, measured as Right - Left. Below it Tip 1 is added to the
// events, but the result is still srDone and the slot is filled, so the tip never blocks storing.
TEST_P(MinCharWidthTest, ANarrowCharacterIsStoredWithAWarning) {
  SetCurrent(UniformCounts(100), GetParam().width);
  EXPECT_EQ(finder.SetSlot(3, chsMarked), srDone);
  EXPECT_EQ(finder.SlotState(3), chsMarked);
  Log expected{"ResultAvailable 1", "SelectionConsumed"};
  if (GetParam().tip) expected.push_back("Tip 1");
  EXPECT_EQ(Unordered(rec.log), Unordered(expected));
}

INSTANTIATE_TEST_SUITE_P(Widths, MinCharWidthTest,
                         ::testing::Values(WidthCase{79, true}, WidthCase{80, false},
                                           WidthCase{1, true}, WidthCase{500, false}));

TEST_F(FinderTest, NothingSelectedShowsTipTwoAndChangesNothing) {
  EXPECT_EQ(finder.SetSlot(5, chsMarked), srNothingSelected);
  EXPECT_EQ(finder.SlotState(5), chsEmpty);
  EXPECT_EQ(rec.log, (Log{"Tip 2"}));
  rec.log.clear();
  // Indices outside 0..61 give the same result code but no tip, so the log stays empty. This holds
  // for clearing as well as for marking.
  EXPECT_EQ(finder.SetSlot(62, chsMarked), srNothingSelected);
  EXPECT_EQ(finder.SetSlot(-1, chsEmpty), srNothingSelected);
  EXPECT_TRUE(rec.log.empty());
}

TEST_F(FinderTest, WithoutAScanWindowTheSelectionIsNotCleared) {
  finder.SetPageOpen(false);
  SetCurrent(UniformCounts(100));
  EXPECT_EQ(finder.SetSlot(0, chsMarked), srDone);
  EXPECT_EQ(rec.log, (Log{"ResultAvailable 1"}));
}

// With no current character the finder falls back on the clipboard picture. The solid block covers
// columns 20..109 and rows 10..109; the nearly black column 5 and the red row 115 lie outside it,
// so if either counted as ink the bitmap and the counts would differ from the expected ones.
TEST_F(FinderTest, ClipboardColourPictureMakesAScanWindowAndKeepsBlackOnly) {
  finder.SetPageOpen(false);
  ColourBitmap picture(130, 120, kWhite);
  for (int y = 10; y < 110; ++y)
    for (int x = 20; x < 110; ++x) picture.setPixel(x, y, kBlack);
  for (int y = 0; y < 120; ++y) picture.setPixel(5, y, MakeRgb(1, 1, 1));   // nearly black
  for (int x = 0; x < 130; ++x) picture.setPixel(x, 115, MakeRgb(255, 0, 0));
  rec.clip = Picture(picture);
  finder.ClearAllScores();

  EXPECT_EQ(finder.SetSlot(27, chsMarked), srDone);

  MonoBitmap expectedMono(130, 120);
  expectedMono.fillRect(20, 10, 110, 110, true);
  const InkFeatures ink = ComputeInkFeatures(expectedMono);
  ASSERT_TRUE(ink.hasCounts);
  EXPECT_EQ(finder.SlotState(27), chsMarked);
  EXPECT_EQ(finder.Slot(27).Features, CountsToFeatures(ink.counts));
  EXPECT_EQ(marked.MarkedCharacter, expectedMono);
  EXPECT_EQ(rec.shown, expectedMono);
  EXPECT_FALSE(marked.HasMarkedCharacter());
  EXPECT_FALSE(rec.clip.has_value());
  // The order matters here: the old slots are reported as gone before the new page opens, the
  // character is stored after that, and the clipboard is emptied last, once its picture has been
  // used.
  EXPECT_EQ(rec.log, (Log{"busy.Begin", "busy.End", "ResultAvailable 0", "SlotsChanged",
                          "PageOpened",
                          "ResultAvailable 1", "ClipboardCharacterStored",
                          "clipboard.Clear"}));
}

TEST_F(FinderTest, ClipboardMonochromePictureWithAScanWindow) {
  MonoBitmap mono(100, 100);
  mono.fillRect(0, 0, 100, 100, true);
  rec.clip = Picture(mono);
  EXPECT_EQ(finder.SetSlot(0, chsMarked), srDone);
  // A page is already open, so there is no slot reset and no PageOpened, unlike in the test above.
  // SelectionConsumed is missing too, because the character came from the clipboard and not from a
  // selection.
  EXPECT_EQ(rec.log, (Log{"busy.Begin", "busy.End", "ResultAvailable 1",
                          "ClipboardCharacterStored", "clipboard.Clear"}));
  EXPECT_EQ(finder.Slot(0).Features, CountsToFeatures(ComputeInkFeatures(mono).counts));
}

// The picture has one colour that is not black, so no ink remains. The counts set below belong to
// no box and must not be stored in its place, and the clipboard keeps its picture because nothing
// was taken from it.
TEST_F(FinderTest, ClipboardPictureWithoutInkIsNothingSelected) {
  rec.clip = Picture(ColourBitmap(50, 50, MakeRgb(200, 10, 10)));
  marked.MarkedCounts = UniformCounts(4096);  // counts of an older character
  EXPECT_EQ(finder.SetSlot(0, chsMarked), srNothingSelected);
  EXPECT_EQ(finder.SlotState(0), chsEmpty);
  EXPECT_TRUE(rec.clip.has_value());
  EXPECT_EQ(rec.log, (Log{"busy.Begin", "busy.End", "Tip 2"}));
}

TEST_F(FinderTest, ClearingReportsWhetherAnyCharacterIsLeft) {
  Mark(0, UniformCounts(100));
  Mark(1, UniformCounts(100));
  // Moving a filled slot to another state is not refused as occupied; that answer is for marking.
  // The features stay stored, so a searched slot still counts as a stored character.
  finder.SetSlot(1, chsSearched);
  EXPECT_EQ(finder.StoredCharCount(), 2);
  EXPECT_EQ(finder.CountSlotsInState(chsSearched), 1);
  EXPECT_EQ(finder.FirstSlotInState(chsSearched), 1);
  EXPECT_TRUE(rec.log.empty());  // other states only set the byte
  finder.SetSlot(0, chsEmpty);
  finder.SetSlot(1, chsEmpty);
  // Clearing slot 0 reports 1 because slot 1 is still filled, though searched and not marked.
  // Clearing slot 1 then leaves none and reports 0.
  EXPECT_EQ(rec.log, (Log{"ResultAvailable 1", "ResultAvailable 0"}));
}

TEST_F(FinderTest, ResetSlotsForgetsCharactersAndScoresButKeepsTheConclusion) {
  db.writeCatalogue(3);
  db.writeCounts(0, {UniformCounts(100), UniformCounts(200), UniformCounts(300)});
  db.writeCounts(1, {UniformCounts(100), UniformCounts(200), UniformCounts(300)});
  Mark(0, UniformCounts(100));
  Mark(1, UniformCounts(200));
  finder.RunSearch();
  ASSERT_GT(finder.Count(), 0);
  // A copy, taken before the reset, so the comparison below does not read the finder's current
  // state on both sides.
  const TConclusion before = finder.Conclusion();
  rec.log.clear();
  finder.ResetSlots();
  EXPECT_EQ(finder.StoredCharCount(), 0);
  EXPECT_EQ(finder.ScoreTable(), TScoreTable{});
  EXPECT_EQ(finder.Conclusion().Count, before.Count);
  EXPECT_EQ(finder.Conclusion().Entries, before.Entries);
  EXPECT_EQ(Unordered(rec.log), Unordered({"ResultAvailable 0", "SlotsChanged"}));
}

// ---------------------------------------------------------------- search

TEST_F(FinderTest, EqualPatternsKeepTheFirst36Fonts) {
  db.writeCatalogue(37);
  // All 37 fonts lie at |2253 - 2048| / 4096 = 205 / 4096, about 0.05. On a tie the earlier font
  // stays in front, so fonts 0..35 fill positions 1..36 and font 36 finds no room.
  db.writeCounts(26, std::vector<TFeatureCounts>(37, UniformCounts(2253)));
  Mark(26, UniformCounts(2048));
  std::int32_t counter = 0;
  EXPECT_TRUE(finder.SearchCharacter(26, counter));
  EXPECT_EQ(counter, 37);
  const TScoreList& list = finder.ScoreList(26);
  for (int p = 1; p <= 36; ++p) {
    EXPECT_EQ(ScorePosition(list, p).Font, p - 1);
    EXPECT_EQ(ScorePosition(list, p).Distance, ScorePosition(list, 1).Distance);
  }
  // The list has a place 37, but an ordinary search must leave it empty; the refinement tests
  // below show what fills it.
  EXPECT_EQ(ScorePosition(list, 37).Font, kNoFont);
  EXPECT_NEAR(ScorePosition(list, 1).Distance, 205.0 / 4096, 1e-12);
}

TEST_F(FinderTest, AnIdenticalPatternGoesBehindEarlierZeros) {
  db.writeCatalogue(5);
  // Fonts 1 and 3 equal the query and come first in catalogue order. Fonts 0, 2 and 4 are each 100
  // / 4096 away, two lighter and one darker, and so tie behind them in catalogue order too.
  db.writeCounts(0, {UniformCounts(900), UniformCounts(1000), UniformCounts(900),
                     UniformCounts(1000), UniformCounts(1100)});
  Mark(0, UniformCounts(1000));
  std::int32_t counter = 0;
  finder.SearchCharacter(0, counter);
  const TScoreList& list = finder.ScoreList(0);
  EXPECT_EQ(list[0], (TScoreEntry{1, 0.0}));
  EXPECT_EQ(list[1], (TScoreEntry{3, 0.0}));
  EXPECT_EQ(list[2].Font, 0);
  EXPECT_EQ(list[3].Font, 2);
  EXPECT_EQ(list[4].Font, 4);
}

TEST_F(FinderTest, ValuesFileIsPreferredAndMissingRecordsAreRejected) {
  db.writeCatalogue(5);
  // The counts file holds all five fonts identical to the query; the values
  // file only three, further away.
  db.writeCounts(2, std::vector<TFeatureCounts>(5, UniformCounts(2048)));
  TFeatureVector v;
  v.fill(0.25f);
  db.writeValues(2, {v, v, v});
  // The query is 2048 / 4096 = 0.5 in each cell, so the values file gives exactly 0.5 - 0.25 =
  // 0.25. A distance of 0 would show that the counts file had been read.
  Mark(2, UniformCounts(2048));
  std::int32_t counter = 10;
  EXPECT_TRUE(finder.SearchCharacter(2, counter));
  // Fonts 3 and 4 have no record in the values file but still advance the counter: 10 + 5 = 15.
  // The counts file is not used to fill the gap.
  EXPECT_EQ(counter, 15);
  const TScoreList& list = finder.ScoreList(2);
  for (int p = 1; p <= 3; ++p) EXPECT_EQ(ScorePosition(list, p), (TScoreEntry{p - 1, 0.25}));
  EXPECT_EQ(ScorePosition(list, 4).Font, kNoFont);
}

TEST_F(FinderTest, ACharacterWithoutPatternFileFindsNothingButCounts) {
  db.writeCatalogue(250);
  Mark(9, UniformCounts(2048));
  std::int32_t counter = 50;
  EXPECT_TRUE(finder.SearchCharacter(9, counter));
  // The counter passes 50..299 for the 250 fonts, so progress is told at 100 and 200. The end
  // value 300 is not told, as no font is handled at it.
  EXPECT_EQ(counter, 300);
  EXPECT_EQ(finder.ScoreList(9), TScoreList{});
  EXPECT_EQ(rec.log, (Log{"progress.SetPosition 100", "progress.Aborted",
                          "progress.SetPosition 200", "progress.Aborted"}));
  EXPECT_EQ(finder.ReadPattern(0, 9), std::nullopt);
}

TEST_F(FinderTest, EdgeFilterKeepsWiderGlyphsOut) {
  // The marked "l": two empty columns on each side, compared on 32 cells.
  std::array<int, 64> narrow{}, wide{};
  for (int i = 0; i < 64; ++i) {
    const int col = i % 8;
    narrow[i] = (col >= 2 && col <= 5) ? 3072 : 0;
    wide[i] = narrow[i];
  }
  // The added ink lies in the first two columns, 512 + 512 = 1024 of 4096, or 0.25. On the 32
  // compared cells all three fonts equal the query, so without the edge filter fonts 0 and 2 would
  // also be listed at distance 0.
  wide[0] = 512;
  wide[9] = 512;  // 0.25 in the two left columns
  db.writeCatalogue(3);
  db.writeCounts(37, {test::CountsOfBlack(wide), test::CountsOfBlack(narrow), test::CountsOfBlack(wide)});
  Mark(37, test::CountsOfBlack(narrow));
  std::int32_t counter = 0;
  finder.SearchCharacter(37, counter);
  EXPECT_EQ(finder.ScoreList(37)[0], (TScoreEntry{1, 0.0}));
  EXPECT_EQ(finder.ScoreList(37)[1].Font, kNoFont);
}

// The search reads its file in pieces, on one thread or several; wherever
// the pieces, the progress points, an abort and the end of the file fall,
// the outcome is the plain loop's: every record compared in order, one
// progress point per hundredth record of the run.
struct PieceCase {
  const char* name;
  int fonts;             // catalogue records
  int records;           // whole records in the file
  bool partialTail;      // and a partial record after them
  std::int32_t counter;  // at the start of the search
  // Must be a multiple of 100 that the counter reaches during the run. The assertion after the
  // plain loop catches a case that breaks this.
  std::int32_t abortAt;  // progress position that aborts; -1: none
  bool values;
  // Columns are numbered 1..8 here, while the cell index gives i % 8 as 0..7, hence the + 1 where
  // the set is looked up.
  std::set<int> emptyColumns;  // of the marked character
};

class PieceTest : public FinderTest, public ::testing::WithParamInterface<PieceCase> {
 protected:
  // The kernel choice is not held by the finder, so it would carry over into later tests. TearDown
  // also runs when an assertion ends the test early.
  void TearDown() override { UsePlainSearchKernel(false); }
};

// Builds a pattern file from the case, works out the expected list, counter and progress points
// with a plain loop, and then asks the finder for the same outcome with each kernel on one and on
// several threads.
TEST_P(PieceTest, MatchesTheRecordByRecordLoop) {
  const PieceCase& c = GetParam();
  constexpr int kCh = 33;  // "h"
  // The seed depends only on the case, so a failure can be repeated with the same patterns.
  std::mt19937 rng(static_cast<unsigned>(c.fonts * 31 + c.records));
  std::uniform_int_distribution<int> any(0, 4096), noise(-1, 1);
  std::array<int, 64> query{};
  for (int i = 0; i < 64; ++i) query[i] = c.emptyColumns.count(i % 8 + 1) ? 0 : any(rng);
  // Far patterns, and every seventh one closer to the query the later it
  // comes, so the list keeps changing in every piece; the two records on
  // either side of the first piece boundary are the same, so a tie crosses it.
  constexpr int kPiece = static_cast<int>(TPatternScanner::kPieceRecords);
  std::vector<TFeatureCounts> counts;
  for (int r = 0; r < c.records; ++r) {
    std::array<int, 64> b{};
    // For 7000 records the spread is 1504 at record 0, 754 at record 3500 and close to 4 at the
    // end. Better matches therefore keep arriving, and a lost or misplaced later piece changes the
    // result.
    const int spread = r % 7 == 0 ? 4 + 1500 * (c.records - r) / c.records : 4096;
    for (int i = 0; i < 64; ++i) {
      const int near = query[i] + (std::uniform_int_distribution<int>(-spread, spread)(rng));
      // Where the query's column is empty, about a third of the cells take the near value instead
      // of 0, so ink can turn up in these columns and the edge filter has work to do.
      b[i] = std::clamp(c.emptyColumns.count(i % 8 + 1) && noise(rng) != 1 ? 0 : near, 0, 4096);
    }
    counts.push_back(test::CountsOfBlack(b));
  }
  if (c.records > kPiece) counts[kPiece] = counts[kPiece - 1];
  std::string bytes;
  for (const auto& k : counts)
    bytes += c.values ? test::ValuesRecordBytes(CountsToFeatures(k)) : test::CountsRecordBytes(k);
  if (c.partialTail) bytes += std::string(100, '\x01');
  db.writeCatalogue(c.fonts);
  db.box.writeFile(std::string("DTA/") + (c.values ? "a" : "c") + std::to_string(kCh), bytes);
  Mark(kCh, test::CountsOfBlack(query));
  Mark(kCh + 1, UniformCounts(1000));
  const TFeatureVector q = finder.Slot(kCh).Features;

  // The plain loop.
  std::vector<std::string> positions;
  TScoreList expected{};
  std::int32_t counter = c.counter;
  bool cancelled = false;
  // The record at which the abort falls is still counted: with a start of 37 and an abort at 3200
  // the counter ends at 3201. The finder must leave its counter at the same value.
  for (int r = 0; !cancelled && r < c.fonts; ++r, ++counter) {
    // The progress point comes before the check for the end of the file, so fonts without a record
    // still move the bar and can still be the place of an abort.
    if (counter % 100 == 0) {
      positions.push_back("progress.SetPosition " + std::to_string(counter));
      cancelled = counter == c.abortAt;
    }
    if (r >= c.records) continue;
    const double d = ComparePattern(
        q, DecodePatternRecord(reinterpret_cast<const std::uint8_t*>(bytes.data()) + r * kPatternRecordSize,
                               c.values ? PatternForm::Values : PatternForm::Counts));
    // A result of -1.0 or less marks a pattern as rejected, so it must not enter the list as if it
    // were a very small distance.
    if (d > -1.0) InsertScore(expected, r, d, kSearchPositions);
  }
  ASSERT_TRUE(c.abortAt < 0 || cancelled) << "the abort point should be reached";
  // A cancelled search gives no partial list. In the other cases, fonts from 2048 on must appear
  // in the expected list, or the case would prove nothing about later pieces.
  if (cancelled)
    expected = TScoreList{};
  else
    ASSERT_GT(std::count_if(expected.begin(), expected.end(), [](const TScoreEntry& e) { return e.Font >= kPiece; }),
              0) << "later pieces should change the list";

  // The same finder is used for all four passes, so a search must start its list anew; adding to
  // the list of the pass before would not give the expected one.
  for (const auto& [plain, threads] : {std::pair{false, 1}, std::pair{false, 3}, std::pair{true, 1}, std::pair{true, 2}}) {
    SCOPED_TRACE(std::string(plain ? "plain kernel, " : "block kernel, ") + std::to_string(threads) + " threads");
    UsePlainSearchKernel(plain);
    finder.SetSearchThreads(threads);
    // Another list in the table, which an abort must leave as it was.
    finder.InsertScore(kCh + 1, 7, 0.125, kSearchPositions);
    const TScoreTable before = finder.ScoreTable();
    rec.log.clear();
    rec.abortFlag = false;
    // The flag is set from inside SetPosition, so the finder sees it when it asks Aborted right
    // after that position. With abortAt = -1 no position matches.
    rec.onPosition = [&](std::int32_t pos) { rec.abortFlag = pos == c.abortAt; };
    std::int32_t run = c.counter;
    EXPECT_EQ(finder.SearchCharacter(kCh, run), !cancelled);
    EXPECT_EQ(run, counter);
    EXPECT_EQ(finder.ScoreList(kCh), expected);
    EXPECT_EQ(finder.ScoreList(kCh + 1), before[kCh + 1]);
    EXPECT_EQ(rec.only("progress.SetPosition"), positions);
  }
}

// The aborts are placed by record number: 3200 - 37 = 3163 lies within the second piece, 2100 - 52
// = 2048 is that piece's first record, and 4000 lies past the 3000 records of its file. The names
// become test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, PieceTest,
    // Pieces of TPatternScanner::kPieceRecords = 2048 records.
    ::testing::Values(PieceCase{"WholeFile", 7000, 7000, false, 0, -1, false, {}},
                      PieceCase{"ShortFileWithPartialRecord", 5000, 4200, true, 37, -1, false, {1}},
                      PieceCase{"AbortInsideAPiece", 5000, 5000, false, 37, 3200, false, {7, 8}},
                      PieceCase{"AbortAtTheFirstRecordOfAPiece", 5000, 5000, false, 52, 2100, false, {}},
                      PieceCase{"AbortAfterTheFileEnds", 5200, 3000, false, 0, 4000, false, {1, 2, 8}},
                      PieceCase{"FileLongerThanTheCatalogue", 3000, 5200, false, 99, -1, true, {}},
                      PieceCase{"ValuesForm", 6001, 5999, true, 1, -1, true, {1, 2, 7, 8}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the run

class RunTest : public FinderTest {
 protected:
  // Fonts whose "a", "b" and "c" are uniform grey levels; the marked
  // characters are matched best by font 3.
  void WriteThreeCharacters(int fonts) {
    // Needs more than three fonts, because record 3 is overwritten below.
    db.writeCatalogue(fonts);
    for (const int ch : {26, 27, 28}) {
      std::vector<TFeatureCounts> recs;
      // Levels run from 1000 to 1390 and shift by one font from character to character. The
      // nearest of them is still 636 / 4096, about 0.155, from the marked 2026, while font 3
      // matches each character exactly.
      for (int f = 0; f < fonts; ++f) recs.push_back(UniformCounts(1000 + 10 * ((f + ch) % 40)));
      recs[3] = UniformCounts(2000 + ch);
      db.writeCounts(ch, recs);
    }
    Mark(26, UniformCounts(2000 + 26));
    Mark(27, UniformCounts(2000 + 27));
    Mark(28, UniformCounts(2000 + 28));
  }
};

TEST_F(RunTest, TellsTheWindowsInOrder) {
  db.writeCatalogue(150);
  db.writeCounts(26, std::vector<TFeatureCounts>(150, UniformCounts(2048)));
  Mark(26, UniformCounts(2048));
  Mark(27, UniformCounts(2048));  // no pattern file: no hits
  finder.RunSearch();
  const Log colours = {"ConclusionEntry -1", "ConclusionEntry 0",
                       "progress.SetBarColour 0", "progress.SetBackgroundColour 16777215"};
  // The maximum is 2 characters x (150 - 1) = 298. The counter runs on across characters: 'a'
  // takes 0..149 and tells 0 and 100, 'b' takes 150..299 and tells only 200.
  Log expected = {"RunStarted", "progress.Reset",
                  "progress.SetMinimum 0", "progress.SetMaximum 298", "progress.Show",
                  // nothing searched yet: no conclusion, black bar
                  "ConclusionEntry -1", "progress.SetBarColour 0",
                  "progress.SetBackgroundColour 16777215",
                  "progress.SetMessage Analysing character 'a'", "progress.SetPosition 0",
                  "progress.Aborted", "progress.SetPosition 100", "progress.Aborted"};
  expected.insert(expected.end(), colours.begin(), colours.end());  // one character with hits
  const Log second = {"progress.SetMessage Analysing character 'b'", "progress.SetPosition 200",
                      "progress.Aborted"};
  expected.insert(expected.end(), second.begin(), second.end());
  expected.insert(expected.end(), colours.begin(), colours.end());
  // The windows are restored before the final conclusion is told. Entry -1 comes first, and entry
  // 0 follows because the conclusion is not empty.
  const Log closing = {"SearchesDone", "progress.Hide", "SlotsChanged", "RunFinished",
                       "ConclusionEntry -1", "ConclusionEntry 0"};
  expected.insert(expected.end(), closing.begin(), closing.end());
  EXPECT_EQ(rec.log, expected);
  EXPECT_EQ(finder.SlotState(26), chsSearched);
  EXPECT_EQ(finder.SlotState(27), chsSearched);
  // All 150 fonts match 'a' equally, but a list keeps only 36 of them, and 'b' adds none.
  EXPECT_EQ(finder.Count(), 36);
}

TEST_F(RunTest, BarTakesTheColourOfTheBestFontOnceTwoCharactersHaveHits) {
  WriteThreeCharacters(40);
  finder.RunSearch();
  const Log bars = rec.only("progress.SetBarColour");
  // One colour is set before the first search and one after each of the three characters. The bar
  // stays black until two characters have hits, then turns dark green because font 3 has distance
  // 0.
  ASSERT_EQ(bars.size(), 4u);
  EXPECT_EQ(bars[0], "progress.SetBarColour 0");
  EXPECT_EQ(bars[1], "progress.SetBarColour 0");  // one character with hits
  EXPECT_EQ(bars[2], "progress.SetBarColour " + std::to_string(kDarkGreen));
  EXPECT_EQ(bars[3], "progress.SetBarColour " + std::to_string(kDarkGreen));
  EXPECT_EQ(finder.Entry(0).Font, 3);
  EXPECT_EQ(finder.Entry(0).CharCount, 3);
  EXPECT_EQ(finder.Entry(0).Distance, 0.0);
  EXPECT_EQ(finder.CharsWithHits(), 3);
}

TEST_F(RunTest, ASecondRunSearchesOnlyTheNewCharacter) {
  WriteThreeCharacters(40);
  finder.SetSlot(28, chsEmpty);
  finder.RunSearch();
  const TScoreList a = finder.ScoreList(26);
  // Two characters of 40 fonts give 2 x 39 = 78. The second run has only 'c' left to search and so
  // gives 39, while the list of 'a' is kept and still counts in the conclusion.
  EXPECT_EQ(rec.only("progress.SetMaximum"), (Log{"progress.SetMaximum 78"}));
  rec.log.clear();
  Mark(28, UniformCounts(2000 + 28));
  finder.RunSearch();
  EXPECT_EQ(rec.only("progress.SetMaximum"), (Log{"progress.SetMaximum 39"}));
  EXPECT_EQ(rec.only("progress.SetMessage"), (Log{"progress.SetMessage Analysing character 'c'"}));
  EXPECT_EQ(finder.ScoreList(26), a);
  EXPECT_EQ(finder.CharsWithHits(), 3);
  EXPECT_EQ(finder.Entry(0).CharCount, 3);
}

TEST_F(RunTest, NothingMarkedStillConcludes) {
  WriteThreeCharacters(40);
  finder.RunSearch();
  rec.log.clear();
  finder.RunSearch();
  // No progress calls appear at all, since there is nothing to search, but the run still opens,
  // closes and tells the conclusion built from the kept lists.
  EXPECT_EQ(rec.log, (Log{"RunStarted", "RunFinished", "ConclusionEntry -1",
                          "ConclusionEntry 0"}));
  EXPECT_EQ(finder.Entry(0).Font, 3);
}

TEST_F(RunTest, OneFontGivesARangeOfZero) {
  db.writeCatalogue(1);
  db.writeCounts(0, {UniformCounts(10)});
  Mark(0, UniformCounts(10));
  finder.RunSearch();
  // The maximum is 1 x (1 - 1) = 0, so the bar has an empty range; the run must still finish and
  // list the font.
  EXPECT_EQ(rec.only("progress.SetMaximum"), (Log{"progress.SetMaximum 0"}));
  EXPECT_EQ(finder.Count(), 1);
}

struct CancelCase {
  std::int32_t abortAt;  // progress position at which Abort is seen
  std::vector<std::uint8_t> states;  // of "a", "b", "c" afterwards
};

class CancelTest : public RunTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelTest, RestoresTheTableOfTheCancelledCharacter) {
  WriteThreeCharacters(250);
  // What the characters searched before the cancelled one leave behind.
  TMarkedCharacterBuffer otherMarked;
  // A second finder on the same database searches just the characters finished before the abort.
  // It has its own buffer, so marking there does not disturb the finder under test.
  TPatternFinder reference(database, otherMarked, LoadThresholds());
  // Each character takes 250 counter values, so the division gives the number completed: 0 for
  // position 0, 1 for 300, and 2 for both 600 and 700.
  const int done = GetParam().abortAt / 250;
  for (int k = 0; k < done; ++k) {
    otherMarked.MarkedRect = TRect{0, 0, 100, 100};
    otherMarked.MarkedCounts = UniformCounts(2000 + 26 + k);
    reference.SetSlot(26 + k, chsMarked);
  }
  reference.RunSearch();

  // The flag stays set once raised, so the run must stop there and not go on to the next
  // character.
  rec.onPosition = [this](std::int32_t pos) {
    if (pos == GetParam().abortAt) rec.abortFlag = true;
  };
  finder.RunSearch();
  EXPECT_EQ(finder.SlotState(26), GetParam().states[0]);
  EXPECT_EQ(finder.SlotState(27), GetParam().states[1]);
  // A cancelled character stays marked, as do those after it, so a later run can still search
  // them.
  EXPECT_EQ(finder.SlotState(28), GetParam().states[2]);
  EXPECT_EQ(finder.ScoreList(26 + done), TScoreList{});
  EXPECT_EQ(finder.ScoreTable(), reference.ScoreTable());
  EXPECT_EQ(finder.Count(), reference.Count());
  // The run ends at the cancelled character.
  const Log positions = rec.only("progress.SetPosition");
  EXPECT_EQ(positions.back(), "progress.SetPosition " + std::to_string(GetParam().abortAt));
  EXPECT_EQ(rec.only("progress.Hide").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CancelTest,
    ::testing::Values(CancelCase{0, {chsMarked, chsMarked, chsMarked}},
                      CancelCase{300, {chsSearched, chsMarked, chsMarked}},
                      CancelCase{600, {chsSearched, chsSearched, chsMarked}},
                      CancelCase{700, {chsSearched, chsSearched, chsMarked}}));

class ThrowingPalette : public HookRecorder {
 public:
  // A run sets the message as it starts on a character, after the windows have changed and before
  // that character has any scores, so the error strikes in the middle of the run.
  void SetMessage(const std::string&) override {
    log.push_back("progress.SetMessage");
    throw std::runtime_error("out of memory");
  }
};

TEST(RunFailure, WindowsComeBackAndTheConclusionIsBuiltBeforeTheErrorPassesOn) {
  TestDatabase db;
  db.writeCatalogue(3);
  db.writeCounts(0, {UniformCounts(100), UniformCounts(100), UniformCounts(100)});
  TDatabase database(db.dir());
  TMarkedCharacterBuffer marked;
  ThrowingPalette rec;
  TPatternFinder finder(database, marked, LoadThresholds(), rec.hooks());
  marked.MarkedRect = TRect{0, 0, 100, 100};
  marked.MarkedCounts = UniformCounts(100);
  finder.SetSlot(0, chsMarked);
  finder.SetSlot(0, chsSearched);  // an earlier result that the conclusion must show
  std::int32_t counter = 0;
  // The earlier result is made by calling SearchCharacter directly, because a full run would
  // already throw at SetMessage.
  finder.SearchCharacter(0, counter);
  // Storing slot 0 used up the current character, so it needs a box again before slot 1 can be
  // marked.
  marked.MarkedRect = TRect{0, 0, 100, 100};
  finder.SetSlot(1, chsMarked);
  rec.log.clear();
  EXPECT_THROW(finder.RunSearch(), std::runtime_error);
  // Only the last three events are compared: they show that the run was closed and its conclusion
  // told before the error reached the caller.
  const Log tail(rec.log.end() - 3, rec.log.end());
  EXPECT_EQ(tail, (Log{"RunFinished",
                       "ConclusionEntry -1", "ConclusionEntry 0"}));
  EXPECT_EQ(finder.Count(), 3);  // the three fonts of the earlier result
  // The slot was never searched, so it must not be reported as searched.
  EXPECT_EQ(finder.SlotState(1), chsMarked);
}

// An error at a progress point (a window gone, memory short) leaves the
// character's list as before the search, though pieces past that point had
// already been scored; the other lists keep theirs.
TEST(SearchFailure, AnErrorInTheSearchLeavesTheListAsBefore) {
  TestDatabase db;
  constexpr int kFonts = 5000;  // several pieces
  db.writeCatalogue(kFonts);
  std::vector<TFeatureCounts> counts;
  for (int r = 0; r < kFonts; ++r) counts.push_back(UniformCounts(100 + r % 97));
  db.writeCounts(0, counts);
  TDatabase database(db.dir());
  TMarkedCharacterBuffer marked;
  HookRecorder rec;
  TPatternFinder finder(database, marked, LoadThresholds(), rec.hooks());
  marked.MarkedRect = TRect{0, 0, 100, 100};
  marked.MarkedCounts = UniformCounts(150);
  ASSERT_EQ(finder.SetSlot(0, chsMarked), srDone);
  finder.InsertScore(1, 7, 0.125, kSearchPositions);
  for (const int threads : {1, 3}) {
    finder.SetSearchThreads(threads);
    const TScoreTable before = finder.ScoreTable();
    // Position 2100 lies in the second piece, records 2048..4095, so the first piece has been
    // scored when the error comes. Those scores must not reach the list.
    rec.onPosition = [](std::int32_t pos) {
      if (pos == 2100) throw std::runtime_error("window gone");
    };
    std::int32_t counter = 0;
    EXPECT_THROW(finder.SearchCharacter(0, counter), std::runtime_error) << threads;
    // The list was empty before the search, so empty is what it must return to, with one thread
    // and with three.
    EXPECT_EQ(finder.ScoreList(0), TScoreList{}) << threads;
    EXPECT_EQ(finder.ScoreList(1), before[1]) << threads;
  }
}

// ---------------------------------------------------------------- refinement

struct RefineCase {
  const char* name;
  int step;          // distance step between the 36 best "a" fonts, in 1/4096
  int missingBlack;  // font 39's "a" pattern: 2048 + this
  bool shortFile;    // font 39 has no "a" record
  bool completes;
};

class RefineTest : public FinderTest, public ::testing::WithParamInterface<RefineCase> {};

// Font 39 is the only match for "b" but falls just outside the 36 places for "a". The finder then
// has to decide whether to look up its own distance for "a" and add it behind the searched places.
TEST_P(RefineTest, AFontMissingFromASaturatedListGetsItsOwnScore) {
  const RefineCase& c = GetParam();
  constexpr int kFonts = 40;
  db.writeCatalogue(kFonts);
  std::vector<TFeatureCounts> a;
  // With step 1, fonts 0..35 lie at 0..35 / 4096 and fill the list, fonts 36..38 lie at 76 / 4096,
  // and font 39 at 79 / 4096 is left out. Step 2 doubles the spread of the 36 places to 70 / 4096.
  for (int f = 0; f < kFonts; ++f) a.push_back(UniformCounts(2048 + c.step * std::min(f, 36) + (f >= 36 ? 40 : 0)));
  a[39] = UniformCounts(2048 + c.missingBlack);
  if (c.shortFile) a.pop_back();
  db.writeCounts(26, a);
  // "b": an empty left column; every font but 39 has ink there and is filtered out.
  std::array<int, 64> b{};
  for (int i = 0; i < 64; ++i) b[i] = i % 8 == 0 ? 0 : 1024;
  std::vector<TFeatureCounts> bs(kFonts, UniformCounts(1024));
  bs[39] = test::CountsOfBlack(b);
  db.writeCounts(27, bs);
  Mark(26, UniformCounts(2048));
  Mark(27, test::CountsOfBlack(b));

  finder.RunSearch();

  const TScoreList& list = finder.ScoreList(26);
  const double own = c.missingBlack / 4096.0;
  EXPECT_EQ(finder.CharsWithHits(), 2);
  if (c.completes) {
    // Place 37 lies past the 36 a search fills, so the refined score pushes no searched font out.
    // Averaged with its 0 for "b" it gives 79 / 4096 / 2, about 0.0096, which beats the 0.03 of
    // font 0.
    EXPECT_EQ(ScorePosition(list, 37), (TScoreEntry{39, own}));
    EXPECT_EQ(finder.Entry(0).Font, 39);
    EXPECT_EQ(finder.Entry(0).CharCount, 2);
    EXPECT_EQ(finder.Entry(0).Distance, (own + 0.0) / 2);
    EXPECT_EQ(finder.Count(), 37);
  } else {
    EXPECT_EQ(FindScorePosition(list, 39), 0);
    // The count is 37 either way: 36 fonts from "a" and font 39 from "b". Without refinement each
    // of them is known from one character only.
    EXPECT_EQ(finder.Count(), 37);
    for (int k = 0; k < finder.Count(); ++k) EXPECT_EQ(finder.Entry(k).CharCount, 1);
  }
  // Every font found in one of the two characters pays 0.03 for the other.
  for (int k = 0; k < finder.Count(); ++k) {
    const TConclusionEntry& e = finder.Entry(k);
    if (e.CharCount == 1 && e.Font < 36) {
      EXPECT_DOUBLE_EQ(e.Distance, c.step * e.Font / 4096.0 + 0.03) << e.Font;
    }
  }
  // A later run empties the refinement's places again.
  rec.log.clear();
  // Nothing is marked any more, so no list is searched again; only the refinement is redone, from
  // the 36 searched places.
  finder.RunSearch();
  if (c.completes) {
    EXPECT_EQ(ScorePosition(finder.ScoreList(26), 37), (TScoreEntry{39, own}));  // found again
  }
}

// Each case after the first changes one condition: a wider spread of the 36 places, a distance of
// 1200 / 4096, about 0.29, for the font itself, or no record to read. Any one of them is enough to
// leave place 37 empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefineTest,
    ::testing::Values(RefineCase{"Saturated", 1, 79, false, true},
                      RefineCase{"SpreadTooWide", 2, 79, false, false},
                      RefineCase{"TooFarOnItsOwn", 1, 1200, false, false},
                      RefineCase{"NoRecord", 1, 79, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinderTest, CharMatchClassFollowsTheSelectedEntry) {
  db.writeCatalogue(4);
  db.writeCounts(0, {UniformCounts(2048), UniformCounts(2048 + 82), UniformCounts(4000), UniformCounts(0)});
  db.writeCounts(1, {UniformCounts(2048 + 205), UniformCounts(2048), UniformCounts(0), UniformCounts(0)});
  Mark(0, UniformCounts(2048));
  Mark(1, UniformCounts(2048));
  finder.RunSearch();
  ASSERT_GE(finder.Count(), 2);
  // Font 1 averages (82 / 4096 + 0) / 2, about 0.01, against about 0.025 for font 0. The test
  // looks font 0 up among the first two entries instead of relying on which one leads.
  const int k0 = finder.Entry(0).Font == 0 ? 0 : 1;
  EXPECT_EQ(finder.Entry(k0).Font, 0);
  EXPECT_EQ(finder.CharMatchClass(0, k0), 0);  // identical
  EXPECT_EQ(finder.CharMatchClass(1, k0), 2);  // 0.05: 95.0
  EXPECT_EQ(finder.CharMatchClass(5, k0), 9);  // not searched, not in the list
  // With no entry selected there is no font to look up, so even a character with an identical
  // match gets class 4.
  EXPECT_EQ(finder.CharMatchClass(0, -1), 4);
}

}  // namespace
}  // namespace zor
