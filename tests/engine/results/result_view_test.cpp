/*
 * Checks what a ranked conclusion shows to the user: which entries are listed beside the best,
 * which of them tie, what colour each gets and how the rows and the memo read. MakeConclusion
 * turns short literals into a conclusion, and TResultView combines it with the thresholds; two
 * parameterised suites run tables of such conclusions through it. The text tests add a small
 * catalogue, because a conclusion holds font numbers and the names come from the database passed
 * in when a row is formatted.
 */
#include "engine/results/result_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/text_table.h"
#include "engine/database/database.h"
#include "support/sandbox.h"

namespace zor {
namespace {

struct E {
  double distance;
  int charCount;
  int matchClass;
};

// Entry i refers to font i, so the order of the literals must match the catalogue order in the
// text tests. Entries are taken as given and not sorted, which lets a case put a close entry
// behind a distant one. The list must fit into Entries, which is not resized here.
TConclusion MakeConclusion(const std::vector<E>& entries) {
  TConclusion c;
  c.Count = static_cast<std::int16_t>(entries.size());
  c.CharsWithHits = 4;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    c.Entries[i].Font = static_cast<std::int32_t>(i);
    c.Entries[i].Distance = entries[i].distance;
    c.Entries[i].CharCount = static_cast<std::int16_t>(entries[i].charCount);
    c.Entries[i].MatchClass = static_cast<std::uint8_t>(entries[i].matchClass);
  }
  return c;
}

// ------------------------------------------------------------ which entries are listed

struct ListCase {
  // Becomes part of the test's name, so googletest needs it unique within the suite and made of
  // letters, digits and underscores.
  const char* name;
  std::vector<E> entries;
  // -1 when nothing was found, 0 when only the best entry qualifies.
  int lastListed;
  // First listed entry whose distance differs from the best one's, or 0 when there is none.
  int firstRunnerUp;
  bool notFound;
  // The unbroken run from entry 0 that shares the best distance; empty when nothing was found.
  std::vector<int> tied;
};

class ResultListsTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ResultListsTest, ListsTiesAndViews) {
  const ListCase& c = GetParam();
  const TResultView view(MakeConclusion(c.entries), LoadThresholds());
  EXPECT_EQ(view.LastListed(), c.lastListed);
  EXPECT_EQ(view.FirstRunnerUp(), c.firstRunnerUp);
  EXPECT_EQ(view.InitialListIndex(), c.firstRunnerUp);
  // A list needs at least two entries: a last index of 0 means no list and a count of 0, while a
  // last index of 3 means a count of 4.
  EXPECT_EQ(view.HasList(), c.lastListed > 0);
  EXPECT_EQ(view.ListCount(), c.lastListed > 0 ? c.lastListed + 1 : 0);
  EXPECT_EQ(view.NotFound(), c.notFound);
  EXPECT_EQ(view.TiedEntries(), c.tied);
}

// An entry is listed while it is less than 2.0 points behind the best and not of class 4. With the
// best at 99.0, an entry at 97.5 is 1.5 behind and listed, and one at 96.5 is 2.5 behind and ends
// the list.
INSTANTIATE_TEST_SUITE_P(
    Conclusions, ResultListsTest,
    ::testing::Values(
        ListCase{"BestOfClass4IsNotFound", {{0.01, 4, 4}, {0.011, 4, 4}}, -1, 0, true, {}},
        ListCase{"BestOfClass10IsNotFound", {{0.2, 1, 10}}, -1, 0, true, {}},
        ListCase{"EmptyConclusionIsNotFound", {}, -1, 0, true, {}},
        ListCase{"OneEntryNoSwitch", {{0.01, 4, 0}}, 0, 0, false, {0}},
        ListCase{"OneYellowEntryNoSwitch", {{0.05, 4, 2}}, 0, 0, false, {0}},
        ListCase{"ThreeTiesAndAFourth",
                 {{0.01, 4, 0}, {0.01, 4, 0}, {0.01, 4, 0}, {0.025, 4, 1}}, 3, 3, false, {0, 1, 2}},
        ListCase{"AllTiedRunnerUpZero", {{0.01, 4, 0}, {0.01, 4, 0}}, 1, 0, false, {0, 1}},
        // sim 100 and 98: exactly 2.0 points is not less than the margin
        ListCase{"TwoPointsBelowNotListed", {{0.0, 4, 0}, {0.02, 4, 1}}, 0, 0, false, {0}},
        ListCase{"JustUnderTwoPointsListed", {{0.0, 4, 0}, {0.0199, 4, 1}}, 1, 1, false, {0}},
        // the first entry that fails ends the list, even if later ones would pass
        ListCase{"RedEntryEndsList", {{0.01, 4, 0}, {0.011, 3, 4}, {0.012, 4, 0}}, 0, 0, false, {0}},
        ListCase{"FarEntryEndsList", {{0.01, 4, 0}, {0.035, 4, 1}, {0.012, 4, 0}}, 0, 0, false, {0}},
        // ties are counted only up to the first different distance
        ListCase{"TieAfterRunnerUpNotInMemo",
                 {{0.01, 4, 0}, {0.015, 4, 0}, {0.01, 4, 0}}, 2, 1, false, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ colours

struct ColourCase {
  const char* name;
  std::vector<E> entries;
  std::vector<Rgb> colours;  // of entries 0, 1, ...
};

class ResultColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ResultColourTest, EntryColours) {
  const ColourCase& c = GetParam();
  const TResultView view(MakeConclusion(c.entries), LoadThresholds());
  // Runs over the expected colours, so a case that gives fewer colours than entries leaves the
  // rest unchecked.
  for (std::size_t i = 0; i < c.colours.size(); ++i)
    EXPECT_EQ(view.EntryColour(static_cast<int>(i)), c.colours[i]) << "entry " << i;
}

// Thresholds of class 0: 99.0 (1 character), 97.8 (2), 97.0 (3), 96.75 (4+).
INSTANTIATE_TEST_SUITE_P(
    Rules, ResultColourTest,
    ::testing::Values(
        ColourCase{"ClassColours", {{0.01, 4, 0}, {0.011, 4, 2}, {0.012, 4, 4}},
                   {kDarkGreen, kYellow, kRed}},
        ColourCase{"Class0SixTenthsBelowIsYellow", {{0.01, 4, 0}, {0.016, 4, 0}},
                   {kDarkGreen, kYellow}},
        ColourCase{"Class0FourTenthsBelowStaysGreen", {{0.01, 4, 0}, {0.014, 4, 0}},
                   {kDarkGreen, kDarkGreen}},
        // best 98.6 > 99.0 - 0.5, runner-up 98.0 is 0.6 behind: the tie turns green
        ColourCase{"TiedClass2GreenWhenClear", {{0.014, 1, 1}, {0.014, 1, 2}, {0.020, 1, 2}},
                   {kDarkGreen, kDarkGreen, kYellow}},
        ColourCase{"TiedClass2YellowRunnerUpClose", {{0.014, 1, 1}, {0.014, 1, 2}, {0.018, 1, 2}},
                   {kYellow, kYellow, kYellow}},
        ColourCase{"TiedClass2YellowBelowThreshold", {{0.016, 1, 1}, {0.016, 1, 2}, {0.030, 1, 2}},
                   {kYellow, kYellow, kYellow}},
        ColourCase{"AllTiedNoRunnerUpGreen", {{0.014, 1, 1}, {0.014, 1, 2}},
                   {kDarkGreen, kDarkGreen}},
        // the threshold row follows the best entry's character count (capped at 4)
        ColourCase{"RowOfTwoCharacters", {{0.026, 2, 1}, {0.026, 2, 1}}, {kDarkGreen, kDarkGreen}},
        ColourCase{"RowCappedAtFour", {{0.0365, 9, 1}}, {kDarkGreen}},
        ColourCase{"RowCappedAtFourTooLow", {{0.0385, 9, 1}}, {kYellow}},
        // a yellow entry that does not tie keeps its class colour
        ColourCase{"UntiedYellowStaysYellow", {{0.01, 4, 0}, {0.012, 4, 1}}, {kDarkGreen, kYellow}},
        ColourCase{"RedTieStaysRed", {{0.014, 1, 1}, {0.014, 1, 4}}, {kDarkGreen, kRed}}),
    [](const auto& info) { return std::string(info.param.name); });

// TEST shares just the suite name with the fixture class, so there is no parameter here. With one
// entry, index 1 is the first outside; Entry answers such an index with font -1.
TEST(ResultColourTest, EntriesOutsideTheConclusionAreRed) {
  const TResultView view(MakeConclusion({{0.01, 4, 0}}), LoadThresholds());
  EXPECT_EQ(view.EntryColour(1), kRed);
  EXPECT_EQ(view.EntryColour(-1), kRed);
  EXPECT_EQ(view.Entry(5).Font, -1);
}

// The two entries are 0.6 points apart, which lies between the margins set here. Colour and
// listing are decided separately, so the second entry is green and still not listed.
TEST(ResultColourTest, MarginsComeFromTheThresholds) {
  TThresholds t = LoadThresholds();
  t.TopClassMargin = 1.0;
  t.NearBestMargin = 0.3;
  const TResultView view(MakeConclusion({{0.01, 4, 0}, {0.016, 4, 0}}), t);
  EXPECT_EQ(view.EntryColour(1), kDarkGreen);  // 0.6 is within the wider top margin
  EXPECT_EQ(view.LastListed(), 0);             // but beyond the narrower list margin
}

// ------------------------------------------------------------ texts

class ResultTextTest : public ::testing::Test {
 protected:
  // With true, an entry not yet in the catalogue is added, so these become fonts 0, 1 and 2, the
  // numbers MakeConclusion assigns.
  ResultTextTest() : db(box.str()) {
    db.FindFontEntry({"Alpha Sans", "DJV", 12, '1'}, true);
    db.FindFontEntry({"Beta Serif", "ZZZ", 3, ' '}, true);
    db.FindFontEntry({"Gamma Mono", "RED", 4, '2'}, true);
  }
  // Must stay declared before db: members are initialised in this order, and db's initialiser
  // calls box.str().
  test::Sandbox box;
  TDatabase db;
};

TEST_F(ResultTextTest, RowTexts) {
  const TResultView view(MakeConclusion({{0.014, 4, 0}, {0.0247, 4, 1}}), LoadThresholds());
  const TextTable& texts = TextTable::Builtin();
  EXPECT_EQ(view.RowText(db, 0, false, texts), "Alpha Sans <bol>  (DejaVu Fonts Project)");
  EXPECT_EQ(view.RowText(db, 0, true, texts), " 98.60% Alpha Sans <bol>  (DejaVu Fonts Project)");
  // an unknown foundry has no suffix; the blank before it stays
  EXPECT_EQ(view.RowText(db, 1, true, texts), " 97.53% Beta Serif ");
  // A list row is the row with its similarity after one more blank, filled up with blanks to
  // kListRowWidth. The text ends within the first 20 columns, so only blanks may follow.
  const std::string row = view.ListRowText(db, 1, texts);
  EXPECT_EQ(row.size(), kListRowWidth);
  EXPECT_EQ(row.substr(0, 21), "  97.53% Beta Serif  ");
  EXPECT_EQ(row.find_first_not_of(' ', 20), std::string::npos);
}

TEST_F(ResultTextTest, MemoNamesTheTiedFontsUnderOneSimilarity) {
  // The first three entries tie at 98.60 and share one number line. The fourth, at 97.10, is 1.5
  // points behind: it belongs to the list but not to the memo.
  const TResultView view(MakeConclusion({{0.014, 4, 0}, {0.014, 4, 0}, {0.014, 4, 0}, {0.029, 4, 1}}),
                         LoadThresholds());
  const std::vector<std::string> expected{" 98.60", "Alpha Sans <bol>  (DejaVu Fonts Project)",
                                          "Beta Serif ", "Gamma Mono <ita>  (Red Hat)"};
  EXPECT_EQ(view.MemoLines(db, TextTable::Builtin()), expected);
  EXPECT_EQ(view.ListCount(), 4);
  EXPECT_EQ(view.InitialListIndex(), 3);
}

TEST_F(ResultTextTest, MemoOfNothingFound) {
  const TResultView view(MakeConclusion({{0.2, 1, 9}}), LoadThresholds());
  EXPECT_EQ(view.MemoLines(db, TextTable::Builtin()),
            std::vector<std::string>{"No matching typeface found."});
}

TEST_F(ResultTextTest, UnreadableRecordsShowAsEmptyEntries) {
  // The catalogue holds fonts 0 to 2, so entry 3 refers to a missing one. The blank that remains
  // in its row is the one that otherwise separates name and foundry.
  const TResultView view(MakeConclusion({{0.01, 4, 0}, {0.01, 4, 0}, {0.01, 4, 0}, {0.01, 4, 0}}),
                         LoadThresholds());
  // font 3 is past the end of the catalogue
  EXPECT_EQ(view.RowText(db, 3, false, TextTable::Builtin()), " ");
  // a damaged record (no picture number) reads as empty too, without throwing
  box.writeFile("damaged/FONTLIST.IDX", std::string(60, 'x'));
  const TDatabase damaged((box / "damaged").string());
  EXPECT_EQ(ReadFontEntryOrEmpty(damaged, 0), EmptyFontEntry());
  EXPECT_EQ(view.RowText(damaged, 0, true, TextTable::Builtin()), " 99.00%  ");
}

}  // namespace
}  // namespace zor
