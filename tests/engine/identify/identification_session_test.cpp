/*
 * Drives an identification session through its public calls and checks what it stores and what it
 * tells its observer. A page is set, a click or a text selects ink, and naming puts the character
 * into the finder's slot and the list of named characters. Naming uses the selection up, so each
 * further name needs a new one. The observer's events are kept as lines of text, and tests clear
 * them before the step they examine. One test runs a second session in the way a window uses it
 * and compares the two.
 */
#include "engine/identify/identification_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/colour_bitmap.h"
#include "engine/core/errors.h"
#include "engine/core/char_index.h"
#include "support/grey_page_fixture.h"
#include "engine/scan/wand.h"
#include "support/sandbox.h"

namespace zor {
namespace {

using Log = std::vector<std::string>;

// Records what a session tells.
struct Recorder : ISessionObserver {
  Log log;
  void ResultAvailable(bool a) override { log.push_back(std::string("ResultAvailable ") + (a ? "1" : "0")); }
  void SlotsChanged() override { log.push_back("SlotsChanged"); }
  // The tip is written as its number, which is why the tests look for texts such as "Tip 2".
  void Tip(TTip t) override { log.push_back("Tip " + std::to_string(int(t))); }
  void SelectionConsumed() override { log.push_back("SelectionConsumed"); }
  void Warning(const std::string& w) override { log.push_back("Warning " + w); }
};

// The events told, in no order: for events observers take one by one,
// whose order decides nothing they show.
Log Unordered(Log log) {
  // Takes the log by value and sorts the copy. With both sides sorted, repeated events still have
  // to occur equally often.
  std::sort(log.begin(), log.end());
  return log;
}

// A white page with two black blocks, tall enough not to be "too small":
// (10..30, 10..110) and (50..60, 10..110).
MonoBitmap TwoBlocks() {
  MonoBitmap page(100, 130);
  // The right and lower bounds are not filled: 10 to 30 gives 20 columns and 10 to 110 gives 100
  // rows, the ink size expected after naming.
  page.fillRect(10, 10, 30, 110, true);
  page.fillRect(50, 10, 60, 110, true);
  return page;
}

class SessionTest : public ::testing::Test {
 protected:
  // The recorder is declared after the session, but the constructor's body runs once all members
  // exist, so the session gets a finished observer.
  SessionTest() : database(box.str()), session(database) { session.SetObserver(&rec); }
  // Members are built in the order declared: the sandbox must exist before the database takes its
  // path, and the database before the session.
  test::Sandbox box;
  TDatabase database;
  TIdentificationSession session;
  Recorder rec;
};

TEST_F(SessionTest, AClickThenANameStoresTheCharacterAndUsesUpTheSelection) {
  session.SetPage(TwoBlocks());
  session.Click(15, 15, scReplace);
  ASSERT_TRUE(session.Marked().HasMarkedCharacter());
  EXPECT_EQ(session.Selection().Bounds(), (TRect{10, 10, 30, 110}));
  // Drops the events of the page and the click, so that the log holds only what naming tells.
  rec.log.clear();
  EXPECT_EQ(session.Name(CharIndex('a')), srDone);
  EXPECT_EQ(session.Finder().SlotState(CharIndex('a')), chsMarked);
  ASSERT_EQ(session.Named().size(), 1u);
  // The record keeps the box and the ink size itself, so both can be read although the selection
  // is gone by now.
  const TNamedCharacter& n = session.Named()[0];
  EXPECT_EQ(n.index, CharIndex('a'));
  EXPECT_EQ(n.selectionBox, (TRect{10, 10, 30, 110}));
  EXPECT_EQ(n.source, TNameSource::Mark);
  EXPECT_FALSE(n.grey);
  // The ink's size, for proportions: measured before naming uses it up.
  EXPECT_EQ(n.inkWidth, 20);
  EXPECT_EQ(n.inkHeight, 100);
  // The selection is gone with the character it gave.
  EXPECT_FALSE(session.Selection().HasRegion());
  EXPECT_FALSE(session.Marked().HasMarkedCharacter());
  EXPECT_EQ(Unordered(rec.log), Unordered({"ResultAvailable 1", "SelectionConsumed"}));
}

TEST_F(SessionTest, NamingWithoutASelectionShowsTheNothingSelectedTip) {
  session.SetPage(TwoBlocks());
  rec.log.clear();
  // Column 80 lies right of both blocks. The click fails with a warning, and only the attempt to
  // name gives the tip.
  session.Click(80, 50, scReplace);  // paper
  EXPECT_EQ(rec.log, (Log{"Warning no ink at 80,50"}));
  rec.log.clear();
  EXPECT_EQ(session.Name(CharIndex('b')), srNothingSelected);
  EXPECT_TRUE(session.Named().empty());
  EXPECT_EQ(rec.log, (Log{"Tip 2"}));
}

TEST_F(SessionTest, ATakenSlotOrASelectionNamedBeforeIsNotStoredAgain) {
  session.SetPage(TwoBlocks());
  // The context is put in front of the session's warnings, as the text expected at the end shows.
  session.SetContext("mark 'a'");
  session.Click(15, 15, scReplace);
  ASSERT_EQ(session.Name(CharIndex('a')), srDone);
  session.Click(55, 15, scReplace);
  // Refused because the slot is taken: the second block itself has not been named before.
  EXPECT_EQ(session.Name(CharIndex('a')), srOccupied);
  // The same block once more under another letter.
  session.SetContext("mark 'b'");
  session.Click(15, 15, scReplace);
  rec.log.clear();
  EXPECT_EQ(session.Name(CharIndex('b')), srOccupied);
  // Slot 'b' was free and stays empty, so here it was the selection, not the slot, that caused the
  // refusal.
  EXPECT_EQ(session.Finder().SlotState(CharIndex('b')), chsEmpty);
  EXPECT_EQ(session.Named().size(), 1u);
  EXPECT_EQ(rec.log, (Log{"Warning mark 'b': this selection is named 'a' already; it is not named 'b' too"}));
}

TEST_F(SessionTest, ForgettingEmptiesTheSlotAndANewPageStartsOver) {
  session.SetPage(TwoBlocks());
  session.Click(15, 15, scReplace);
  session.Name(CharIndex('x'));
  session.Click(55, 15, scReplace);
  session.Name(CharIndex('y'));
  // Forgetting has to clear both places, the finder's slot and the list entry, and leave 'y' in
  // each untouched.
  session.Forget(CharIndex('x'));
  EXPECT_EQ(session.Finder().SlotState(CharIndex('x')), chsEmpty);
  ASSERT_EQ(session.Named().size(), 1u);
  EXPECT_EQ(session.Named()[0].index, CharIndex('y'));
  // The picture is the same as before. Setting it as a page is enough to drop the stored
  // characters.
  session.SetPage(TwoBlocks());
  EXPECT_EQ(session.Finder().StoredCharCount(), 0);
  EXPECT_TRUE(session.Named().empty());
}

TEST_F(SessionTest, AClickOnPaperThatTheThresholdMadeInkSelectsNothing) {
  // The whole page black but a hole: the "ink" region is the paper.
  MonoBitmap page(40, 30);
  page.fillRect(0, 0, 40, 30, true);
  // The hole leaves 1100 of the 1200 pixels black, in one region that touches all four edges.
  page.fillRect(10, 10, 20, 20, false);
  session.SetPage(page);
  rec.log.clear();
  // The pixel clicked is black, so this is not the warning for a click that finds no ink. The
  // region is found and then turned down.
  session.ClickInk(2, 2, scReplace);
  EXPECT_FALSE(session.Selection().HasRegion());
  EXPECT_EQ(rec.log, (Log{"Tip 2"}));
  rec.log.clear();
  EXPECT_EQ(session.Name(CharIndex('a')), srNothingSelected);
  EXPECT_EQ(rec.log, (Log{"Tip 2"}));
  // A character on the same page is taken as before.
  MonoBitmap letters = TwoBlocks();
  session.SetPage(letters);
  session.ClickInk(15, 15, scReplace);
  EXPECT_TRUE(session.Marked().HasMarkedCharacter());
}

TEST_F(SessionTest, MarkTextNamesGlyphsInReadingOrderAndFailsWhenNothingLinesUp) {
  session.SetPage(MonoBitmap(100, 130));
  // A blank page offers no shape to line the letters up with, and this is reported by an
  // exception.
  EXPECT_THROW(session.MarkText("abc"), ZorError);
  session.SetPage(TwoBlocks());
  // Two letters for two blocks: the left one gets 'l' and the right one '1'.
  session.MarkText("l1");
  ASSERT_EQ(session.Named().size(), 2u);
  EXPECT_EQ(session.Named()[0].index, CharIndex('l'));
  EXPECT_EQ(session.Named()[0].selectionBox, (TRect{10, 10, 30, 110}));
  EXPECT_EQ(session.Named()[0].source, TNameSource::Text);
  EXPECT_EQ(session.Named()[1].index, CharIndex('1'));
}

// A page that a window holds and edits: made ink by brightness, clicked,
// named. Its characters measure as on a page of the session's own, in
// either mode; a picture the grey page no longer fits is counted.
TEST_F(SessionTest, AWindowsGreyPageMeasuresAsThePagesOwnGreyDoes) {
  const testing::GreyPage g =
      testing::MakeGreyPage(70, 50, testing::Union(testing::Ring(24, 24, 14, 9), testing::Rect(46, 8, 54, 42)));
  // One point on the left side of the ring and one inside the bar, in the order of the names
  // below.
  const TPoint seeds[] = {{10, 24}, {50, 20}};
  const int names[] = {CharIndex('o'), CharIndex('l')};
  for (const TFeatureMode mode : {TFeatureMode::Grey, TFeatureMode::Binary}) {
    SCOPED_TRACE(mode == TFeatureMode::Grey ? "grey" : "binary");
    // A new page also empties the slots, so the second mode can use the same two names again.
    session.SetPage(Picture(g.page));
    session.MakePageInk(ThresholdChoice{});
    session.SetFeatureMode(mode);

    // The window session works on a buffer of its own. It is declared first so that it outlives
    // the session that refers to it.
    TMarkedCharacterBuffer marked;
    TIdentificationSession window(database, marked, {});
    window.OpenWindowPage();
    window.SetFeatureMode(mode);
    const Picture ink(window.MakeWindowPageInk(g.page));
    // Both sessions must start from the same ink, or the comparisons of features and boxes below
    // would mean nothing.
    ASSERT_EQ(ink, session.Page());
    for (int k = 0; k < 2; ++k) {
      session.ClickInk(seeds[k].x, seeds[k].y, scReplace);
      ASSERT_EQ(session.Name(names[k]), srDone);
      // The wand works on a copy, so that the picture cut from stays the one just compared.
      Picture clicked = ink;
      TSelectionRegion selection;
      const std::optional<TRegion> region = WandRegion(clicked, seeds[k].x, seeds[k].y);
      ASSERT_TRUE(region.has_value());
      selection.SetRegion(&*region, scReplace);
      window.CutCurrentCharacter(ink, selection);
      // True in both modes: it tells that the grey page fits the picture. Whether the grey was
      // used for the features is what Named().back().grey tells further down.
      EXPECT_EQ(window.WindowCharacterIsGrey(), true);
      ASSERT_EQ(window.Name(names[k]), srDone);
      EXPECT_EQ(window.Finder().Slot(names[k]).Features, session.Finder().Slot(names[k]).Features);
      EXPECT_EQ(window.Named().back().grey, mode == TFeatureMode::Grey);
      EXPECT_EQ(window.Named().back().inkWidth, session.Named().back().inkWidth);
      EXPECT_EQ(window.Named().back().selectionBox, session.Named().back().selectionBox);
    }
    EXPECT_TRUE(window.Preparation().byBrightness);

    // Ink the grey page lacks: counted in black and white.
    Picture inked = ink;
    // The ring's hole reaches from about 15 to 33, so this rectangle blackens paper inside it.
    inked.mono().fillRect(30, 20, 34, 28, true);
    TSelectionRegion all;
    const TRegion box = TRegion::FromRect(5, 5, 45, 45);
    all.SetRegion(&box, scReplace);
    window.CutCurrentCharacter(inked, all);
    EXPECT_FALSE(window.WindowCharacterIsGrey());
    // With the unedited picture the same region is grey again: a picture that did not fit has not
    // cost the session its page.
    window.CutCurrentCharacter(ink, all);
    EXPECT_TRUE(window.WindowCharacterIsGrey());
    window.ForgetWindowGreyPages();
    window.CutCurrentCharacter(ink, all);
    EXPECT_FALSE(window.WindowCharacterIsGrey());
  }
}

TEST_F(SessionTest, RefineIsOffUntilAsked) {
  EXPECT_FALSE(session.Refine());
  session.SetRefine(true);
  EXPECT_TRUE(session.Refine());
}

}  // namespace
}  // namespace zor
