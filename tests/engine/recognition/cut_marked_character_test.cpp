/*
 * Runs CutMarkedCharacter on small pages and checks what it leaves in a shared buffer: the cut
 * bitmap, its rectangle and whether a character is current. The fixture refills the buffer before
 * each test and counts its change callbacks. One case has ink under the selection; the others
 * reach "no character" through a missing region, an emptied region and blank paper.
 */
#include "engine/recognition/marked_character.h"

#include <gtest/gtest.h>

#include "engine/recognition/features.h"
#include "engine/scan/cut_region.h"

namespace zor {
namespace {

class CutMarkedCharacterTest : public testing::Test {
 protected:
  void SetUp() override {
    // Stale contents that match no expected result, so a cut that left the old bitmap or rectangle
    // in place would fail the checks.
    buffer.MarkedCharacter = MonoBitmap(5, 5);
    buffer.MarkedRect = TRect{1, 1, 9, 9};
    buffer.onChanged = [this] { ++changes; };
  }
  TMarkedCharacterBuffer buffer;
  int changes = 0;
};

TEST_F(CutMarkedCharacterTest, DropsInkInTheBoxButOutsideTheSelection) {
  // A page black all over; the selection is an L, so its box holds ink
  // that the selection does not.
  MonoBitmap page(200, 150);
  page.fill(true);
  const Picture picture(page);
  const TRegion ell = TRegion::FromRect(50, 20, 60, 120) | TRegion::FromRect(50, 110, 150, 120);
  TSelectionRegion selection;
  selection.SetRegion(&ell, scReplace);
  CutMarkedCharacter(picture, selection, buffer);

  const MonoBitmap& cut = buffer.MarkedCharacter;
  ASSERT_EQ(cut.width(), 100);
  ASSERT_EQ(cut.height(), 100);
  // Right and bottom edges are exclusive: two bars of 1000 pixels sharing a 10 x 10 corner give
  // 1900, not the box's 10000.
  EXPECT_EQ(cut.countBlack(), ell.pixelCount());
  EXPECT_TRUE(cut.isBlack(0, 0));
  EXPECT_FALSE(cut.isBlack(50, 50));  // inside the box, outside the L
  EXPECT_TRUE(cut.isBlack(99, 99));
  EXPECT_EQ(cut, CutRegion(picture, ell));
  // Bitmap and rectangle both change, yet listeners hear of it once.
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(buffer.HasMarkedCharacter());
  EXPECT_EQ(buffer.MarkedRect, ComputeInkFeatures(cut).box);
}

TEST_F(CutMarkedCharacterTest, NoRegionLeavesNoCurrentCharacter) {
  TSelectionRegion selection;
  CutMarkedCharacter(Picture(MonoBitmap(10, 10)), selection, buffer);
  EXPECT_FALSE(buffer.HasMarkedCharacter());
  EXPECT_EQ(buffer.MarkedRect, TRect{});
  EXPECT_EQ(buffer.MarkedCharacter.width(), 1);
  EXPECT_EQ(buffer.MarkedCharacter.height(), 1);
  EXPECT_FALSE(buffer.MarkedCharacter.hasInk());
}

TEST_F(CutMarkedCharacterTest, ARegionCoveringNothingLeavesNoCurrentCharacter) {
  MonoBitmap page(100, 100);
  page.fill(true);
  const TRegion square = TRegion::FromRect(10, 10, 90, 90);
  TSelectionRegion selection;
  selection.SetRegion(&square, scReplace);
  CutMarkedCharacter(Picture(page), selection, buffer);
  ASSERT_TRUE(buffer.HasMarkedCharacter());

  // The region still exists but is empty, a different case from having none; the buffer holds a
  // character from the first cut, which must be cleared.
  selection.SetRegion(&square, scSubtract);  // everything subtracted
  ASSERT_TRUE(selection.HasRegion());
  CutMarkedCharacter(Picture(page), selection, buffer);
  EXPECT_FALSE(buffer.HasMarkedCharacter());
  EXPECT_FALSE(buffer.MarkedCharacter.hasInk());
  EXPECT_LE(buffer.MarkedCharacter.width() * buffer.MarkedCharacter.height(), 1);
}

TEST_F(CutMarkedCharacterTest, ASelectionOverWhitePaperHasNoCharacter) {
  const TRegion square = TRegion::FromRect(10, 10, 90, 90);
  TSelectionRegion selection;
  selection.SetRegion(&square, scReplace);
  CutMarkedCharacter(Picture(MonoBitmap(100, 100)), selection, buffer);
  // Without ink the cut keeps the selection's size, 90 - 10 = 80, rather than shrinking to the 1 x
  // 1 bitmap of the no-region case.
  EXPECT_EQ(buffer.MarkedCharacter.width(), 80);
  EXPECT_FALSE(buffer.MarkedCharacter.hasInk());
  EXPECT_FALSE(buffer.HasMarkedCharacter());
}

}  // namespace
}  // namespace zor
