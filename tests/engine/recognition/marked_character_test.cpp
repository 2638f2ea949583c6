/*
 * Checks how TMarkedCharacterBuffer turns the ink of its bitmap into a squared box and cell
 * counts, and what it leaves behind when there is no usable ink. The fixture runs one update on a
 * known shape, saves the counts and zeroes the notification counter, so each fixture test sees
 * only its own changes. A test replaces the bitmap, calls UpdateMarkedCharacter and then reads the
 * box, the counts and the counter.
 */
#include "engine/recognition/marked_character.h"

#include <gtest/gtest.h>

namespace zor {
namespace {

// A buffer that already holds a character, so a later update shows what it
// keeps and what it replaces.
class MarkedCharacterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    buffer.onChanged = [this] { ++notified; };
    buffer.MarkedCharacter = MonoBitmap(120, 90);
    buffer.MarkedCharacter.fillRect(30, 10, 70, 80, true);
    buffer.MarkedCharacter.fillRect(40, 20, 60, 70, false);
    buffer.UpdateMarkedCharacter();
    ASSERT_TRUE(buffer.HasMarkedCharacter());
    first = buffer.MarkedCounts;
    notified = 0;
  }

  TMarkedCharacterBuffer buffer;
  TFeatureCounts first{};
  int notified = 0;
};

TEST_F(MarkedCharacterTest, InkGivesSquareBoxAndItsCounts) {
  // Ink spans columns 30..69 and rows 10..79: 40 x 70, widened by 15 a side.
  EXPECT_EQ(buffer.MarkedRect, (TRect{15, 10, 84, 79}));
  EXPECT_EQ(first, CountCells(buffer.MarkedCharacter, buffer.MarkedRect));
}

TEST_F(MarkedCharacterTest, NewShapeReplacesRectAndCounts) {
  buffer.MarkedCharacter = MonoBitmap(50, 50);
  buffer.MarkedCharacter.fillRect(5, 5, 45, 25, true);
  buffer.UpdateMarkedCharacter();
  // Ink is 40 x 20 in columns 5..44 and rows 5..24, so 10 rows are added above and below. The box
  // may leave the bitmap: its top is -5.
  EXPECT_EQ(buffer.MarkedRect, (TRect{5, -5, 44, 34}));
  EXPECT_EQ(buffer.MarkedCounts, CountCells(buffer.MarkedCharacter, buffer.MarkedRect));
  EXPECT_NE(buffer.MarkedCounts, first);
  EXPECT_EQ(notified, 1);
}

TEST_F(MarkedCharacterTest, ShapesWithoutACharacterKeepTheOldCounts) {
  struct Case {
    const char* what;
    MonoBitmap bitmap;
  };
  MonoBitmap dot(10, 10);
  dot.setPixel(3, 3, true);
  const Case cases[] = {
      {"blank", MonoBitmap(60, 40)},
      {"one pixel (an emptied selection)", MonoBitmap(1, 1)},
      {"empty bitmap", MonoBitmap()},
      {"single dot", dot},
  };
  // No case writes new counts, so the counts from SetUp must survive all four updates. The
  // listener is still told once per update, character or not.
  for (const Case& c : cases) {
    buffer.MarkedCharacter = c.bitmap;
    notified = 0;
    buffer.UpdateMarkedCharacter();
    EXPECT_FALSE(buffer.HasMarkedCharacter()) << c.what;
    EXPECT_EQ(buffer.MarkedCounts, first) << c.what;
    EXPECT_EQ(notified, 1) << c.what;
  }
}

TEST_F(MarkedCharacterTest, ClearMarkedRectEndsTheCurrentCharacter) {
  buffer.ClearMarkedRect();
  EXPECT_FALSE(buffer.HasMarkedCharacter());
  EXPECT_EQ(buffer.MarkedRect, TRect{});
  EXPECT_EQ(notified, 0);
}

TEST(MarkedCharacter, UpdateWithoutListener) {
  TMarkedCharacterBuffer buffer;
  buffer.MarkedCharacter = MonoBitmap(20, 20);
  buffer.MarkedCharacter.fillRect(4, 4, 16, 9, true);
  buffer.UpdateMarkedCharacter();
  EXPECT_TRUE(buffer.HasMarkedCharacter());
}

}  // namespace
}  // namespace zor
