#include "engine/scan/selection.h"

#include <gtest/gtest.h>

#include <string>

namespace zor {
namespace {

TEST(CombineFromShift, CtrlWinsOverShift) {
  struct Case {
    bool shift, ctrl;
    TSelectCombine want;
  };
  for (const Case c : {Case{false, false, scReplace}, Case{true, false, scAdd},
                       Case{false, true, scSubtract}, Case{true, true, scSubtract}})
    EXPECT_EQ(CombineFromShift(c.shift, c.ctrl), c.want) << c.shift << c.ctrl;
}

// The states a selection can be in, and the region a call may pass.
enum class S { None, A, B, AuB, AmB, Empty };

class SetRegionRules : public testing::Test {
 protected:
  // Overlapping, so union and difference differ from both.
  const TRegion a = TRegion::FromRect(0, 0, 70, 10);
  const TRegion b = TRegion::FromRect(50, 5, 130, 20);

  const TRegion* regionOf(S s) const {
    switch (s) {
      case S::A: return &a;
      case S::B: return &b;
      default: return nullptr;
    }
  }
  TSelectionRegion make(S s) const {
    TSelectionRegion sel;
    if (s == S::A) sel.SetRegion(&a, scReplace);
    if (s == S::Empty) {
      sel.SetRegion(&a, scReplace);
      sel.SetRegion(&a, scSubtract);
    }
    return sel;
  }
  void expectState(const TSelectionRegion& sel, S want) const {
    if (want == S::None) {
      EXPECT_FALSE(sel.HasRegion());
      EXPECT_EQ(sel.Region(), nullptr);
      EXPECT_EQ(sel.Bounds(), TRect{});
      return;
    }
    ASSERT_TRUE(sel.HasRegion());
    TRegion expected;
    switch (want) {
      case S::A: expected = a; break;
      case S::B: expected = b; break;
      case S::AuB: expected = a | b; break;
      case S::AmB: expected = a - b; break;
      default: break;
    }
    EXPECT_EQ(*sel.Region(), expected);
    const TRect box = expected.bounds();
    EXPECT_EQ(sel.Bounds(), box);
    EXPECT_EQ(sel.Left(), box.Left);
    EXPECT_EQ(sel.Top(), box.Top);
    EXPECT_EQ(sel.Width(), box.Right - box.Left);
    EXPECT_EQ(sel.Height(), box.Bottom - box.Top);
  }
};

TEST_F(SetRegionRules, FollowsTheCombineTable) {
  const auto other = TSelectCombine(7);  // any value beyond the three acts as replace
  struct Case {
    S before;
    S given;  // None: no region passed
    TSelectCombine combine;
    S after;
  };
  const Case cases[] = {
      // No region yet: the copy (or none) is taken whatever combine says.
      {S::None, S::B, scReplace, S::B},
      {S::None, S::B, scAdd, S::B},
      {S::None, S::B, scSubtract, S::B},
      {S::None, S::B, other, S::B},
      {S::None, S::None, scAdd, S::None},
      {S::None, S::None, scSubtract, S::None},
      {S::None, S::None, scReplace, S::None},
      // A region: add and subtract combine, and without a copy change nothing.
      {S::A, S::B, scAdd, S::AuB},
      {S::A, S::B, scSubtract, S::AmB},
      {S::A, S::None, scAdd, S::A},
      {S::A, S::None, scSubtract, S::A},
      // Replace, or any other value, takes the copy or drops the region.
      {S::A, S::B, scReplace, S::B},
      {S::A, S::B, other, S::B},
      {S::A, S::None, scReplace, S::None},
      {S::A, S::None, other, S::None},
      // A region covering nothing is still a region: add unites with it,
      // subtract keeps it empty rather than selecting the given region.
      {S::Empty, S::B, scAdd, S::B},
      {S::Empty, S::B, scSubtract, S::Empty},
      {S::Empty, S::None, scAdd, S::Empty},
      {S::Empty, S::None, scReplace, S::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "before " << int(c.before) << " given " << int(c.given)
                                    << " combine " << int(c.combine));
    TSelectionRegion sel = make(c.before);
    sel.SetRegion(regionOf(c.given), c.combine);
    expectState(sel, c.after);
  }
}

TEST_F(SetRegionRules, SubtractingFromItselfLeavesARegionWithZeroBounds) {
  TSelectionRegion sel = make(S::Empty);
  ASSERT_TRUE(sel.HasRegion());
  EXPECT_TRUE(sel.Region()->isEmpty());
  EXPECT_EQ(sel.Bounds(), TRect{});
  EXPECT_EQ(sel.Width(), 0);
  EXPECT_EQ(sel.Height(), 0);
}

TEST_F(SetRegionRules, KeepsACopyOfTheCallersRegion) {
  TSelectionRegion sel;
  {
    TRegion temp = b;
    sel.SetRegion(&temp, scReplace);
    temp = TRegion();  // the caller changes or drops its own region
  }
  EXPECT_EQ(*sel.Region(), b);
  // Passing the selection's own region is safe: A united with itself is A,
  // A minus itself is empty.
  sel.SetRegion(sel.Region(), scAdd);
  EXPECT_EQ(*sel.Region(), b);
  sel.SetRegion(sel.Region(), scSubtract);
  ASSERT_TRUE(sel.HasRegion());
  EXPECT_TRUE(sel.Region()->isEmpty());
}

}  // namespace
}  // namespace zor
