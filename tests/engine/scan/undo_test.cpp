/*
 * Tests the single-step undo of picture edits, using a fake menu item in place of the window's.
 * BeginUndoable runs before an edit, so the handler keeps the picture as it was. Exchange then
 * swaps that copy with the current picture, which makes the same call serve as undo and redo. Each
 * swap also flips Undone and the menu caption, and the tests check pictures and menu against each
 * other.
 */
#include "engine/scan/undo.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/colour_bitmap.h"
#include "engine/scan/eraser.h"
#include "engine/scan/filter.h"
#include "engine/scan/turn.h"

namespace zor {
namespace {

// The Edit/Undo item as the window shows it.
struct FakeMenu : IUndoMenu {
  void SetCaption(const std::string& c) override {
    caption = c;
    // Counts caption changes only; SetEnabled leaves it alone.
    ++updates;
  }
  void SetEnabled(bool e) override { enabled = e; }
  // Differs from the bare "&Undo " caption, so a test can tell an untouched menu from a reset one.
  std::string caption = "(never set)";
  bool enabled = false;
  int updates = 0;
};

// The fixed seed gives the same page on every run, with about one pixel in three black.
MonoBitmap Noise(unsigned seed, int w, int h) {
  std::mt19937 rng(seed);
  MonoBitmap bm(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (rng() % 3 == 0) bm.setPixel(x, y, true);
  return bm;
}

// The handler keeps a pointer to the menu and writes to it when destroyed. Members are destroyed
// in reverse order, so menu must stay declared before handler.
class UndoStep : public ::testing::Test {
 protected:
  FakeMenu menu;
  std::unique_ptr<TUndoHandler> handler;
  Picture picture{Noise(1, 90, 40)};
};

TEST_F(UndoStep, CaptionsAlternateWithEachExchange) {
  struct Case {
    std::uint8_t kind;
    const char* undo;
    const char* redo;
  } cases[] = {
      {ukErasure, "&Undo Erasure", "&Redo Erasure"},
      {ukFilter, "&Undo Filter", "&Redo Filter"},
      {ukTurn, "&Undo Turn", "&Redo Turn"},
  };
  for (const Case& c : cases) {
    BeginUndoable(handler, c.kind, picture, &menu);
    ASSERT_TRUE(handler);
    // Several rounds show that the swap can be repeated without end effects: two exchanges return
    // to the undo caption.
    for (int round = 0; round < 3; ++round) {
      EXPECT_EQ(menu.caption, c.undo);
      EXPECT_TRUE(menu.enabled);
      handler->Exchange(picture);
      EXPECT_EQ(menu.caption, c.redo);
      EXPECT_TRUE(menu.enabled);
      EXPECT_TRUE(handler->Undone());
      handler->Exchange(picture);
      EXPECT_FALSE(handler->Undone());
    }
  }
  // Destroying the handler clears the menu: the caption loses its kind and the item is disabled.
  handler.reset();
  EXPECT_EQ(menu.caption, "&Undo ");
  EXPECT_FALSE(menu.enabled);
}

TEST_F(UndoStep, UndoRestoresThePictureAndRedoTheEdit) {
  const Picture before = picture;
  BeginUndoable(handler, ukErasure, picture, &menu);
  EraseAlong(picture, TPoint{5, 5}, TPoint{80, 30}, 6, false);
  const Picture after = picture;
  // Without a real change, the comparisons below would hold even if Exchange did nothing.
  ASSERT_FALSE(after == before);
  handler->Exchange(picture);
  EXPECT_TRUE(picture == before);
  ASSERT_NE(handler->Saved(), nullptr);
  EXPECT_TRUE(*handler->Saved() == after);
  handler->Exchange(picture);
  EXPECT_TRUE(picture == after);
  EXPECT_TRUE(*handler->Saved() == before);
}

TEST_F(UndoStep, SavedCopyIsIndependentOfLaterEdits) {
  const Picture before = picture;
  BeginUndoable(handler, ukFilter, picture, &menu);
  FilterPicture(picture, 0, 0, false);
  EraseAt(picture, 10, 10, 8, false);
  EXPECT_TRUE(*handler->Saved() == before);
}

TEST_F(UndoStep, UndoOfATurnBringsBackTheSize) {
  BeginUndoable(handler, ukTurn, picture, &menu);
  ASSERT_EQ(TurnPicture(picture.mono(), 0, 0, 30, 30, false, nullptr), TurnOutcome::Turned);
  const Picture turned = picture;
  // The turn must change the width from 90, or the size checks after the undo would prove nothing.
  ASSERT_NE(turned.width(), 90);
  handler->Exchange(picture);
  EXPECT_EQ(picture.width(), 90);
  EXPECT_EQ(picture.height(), 40);
  handler->Exchange(picture);
  EXPECT_TRUE(picture == turned);
}

TEST_F(UndoStep, ExchangesColourAndMonochromePictures) {
  ColourBitmap colour(20, 10, MakeRgb(10, 200, 30));
  colour.setPixel(3, 4, kBlack);
  // Set before BeginUndoable, so the saved copy is in colour while the edit leaves a monochrome
  // picture.
  picture = Picture(colour);
  BeginUndoable(handler, ukFilter, picture, &menu);
  FilterPicture(picture, 0, 0, true);
  ASSERT_TRUE(picture.isMonochrome());
  handler->Exchange(picture);
  ASSERT_FALSE(picture.isMonochrome());
  EXPECT_TRUE(picture.colour() == colour);
}

TEST_F(UndoStep, NewStepReplacesTheOldOneAndStartsUndone) {
  BeginUndoable(handler, ukErasure, picture, &menu);
  // Leaves the first step undone, so the next one has a state to reset.
  handler->Exchange(picture);
  ASSERT_EQ(menu.caption, "&Redo Erasure");
  BeginUndoable(handler, ukTurn, picture, &menu);
  EXPECT_EQ(menu.caption, "&Undo Turn");
  EXPECT_FALSE(handler->Undone());
  EXPECT_EQ(handler->Kind(), ukTurn);
}

TEST_F(UndoStep, KindNoneDropsTheStep) {
  BeginUndoable(handler, ukErasure, picture, &menu);
  BeginUndoable(handler, ukNone, picture, &menu);
  EXPECT_FALSE(handler);
  EXPECT_EQ(menu.caption, "&Undo ");
  EXPECT_FALSE(menu.enabled);
}

TEST(UndoHandler, WithoutSavedPictureNothingIsExchanged) {
  FakeMenu menu;
  TUndoHandler handler(&menu);
  Picture picture(Noise(2, 10, 10));
  const Picture before = picture;
  handler.Exchange(picture);
  EXPECT_TRUE(picture == before);
  EXPECT_FALSE(handler.Undone());
  EXPECT_FALSE(handler.Enabled());
  EXPECT_EQ(handler.Caption(), "&Undo ");
  // Neither construction nor an empty Exchange may touch the menu.
  EXPECT_EQ(menu.updates, 0);
}

// Reuses one handler object, where BeginUndoable is not involved, so SaveState itself must clear
// the undone state.
TEST(UndoHandler, SaveStateResetsUndone) {
  FakeMenu menu;
  TUndoHandler handler(&menu);
  Picture picture(Noise(3, 10, 10));
  handler.SaveState(ukErasure, picture);
  handler.Exchange(picture);
  handler.SaveState(ukFilter, picture);
  EXPECT_FALSE(handler.Undone());
  EXPECT_EQ(menu.caption, "&Undo Filter");
}

}  // namespace
}  // namespace zor
