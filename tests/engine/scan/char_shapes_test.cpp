#include "engine/scan/char_shapes.h"

#include <gtest/gtest.h>

namespace zor {
namespace {

TEST(UsualCharShape, KnowsLettersMarksAndAccentedLetters) {
  const TCharShape* x = UsualCharShape("x");
  ASSERT_NE(x, nullptr);
  EXPECT_NEAR(x->top, 1.0, 0.02);  // the table's unit is the x-height
  const TCharShape* l = UsualCharShape("l");
  const TCharShape* g = UsualCharShape("g");
  const TCharShape* comma = UsualCharShape(",");
  const TCharShape* quote = UsualCharShape("\xE2\x80\x99");  // right single quote
  const TCharShape* e = UsualCharShape("\xC3\xA9");          // e acute
  ASSERT_TRUE(l && g && comma && quote && e);
  EXPECT_GT(l->top, 1.3);
  EXPECT_LT(g->bottom, -0.3);
  EXPECT_LT(comma->bottom, 0);
  EXPECT_GT(quote->bottom, 0.8);
  EXPECT_GT(e->top, x->top + 0.3);
  EXPECT_GT(UsualCharShape("m")->width, 1.4 * UsualCharShape("n")->width);
  // Faces differ most in the narrow letters (serifs or none).
  EXPECT_GT(l->widthSpread, UsualCharShape("o")->widthSpread);
}

TEST(UsualCharShape, UnknownOrNotOneCharacter) {
  EXPECT_EQ(UsualCharShape(""), nullptr);
  EXPECT_EQ(UsualCharShape("ab"), nullptr);
  EXPECT_EQ(UsualCharShape("\xE4\xB8\xAD"), nullptr);  // a CJK ideograph
  EXPECT_EQ(UsualCharShape(" "), nullptr);
}

}  // namespace
}  // namespace zor
