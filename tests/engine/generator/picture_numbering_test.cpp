#include "engine/generator/picture_numbering.h"

#include <gtest/gtest.h>

#include "engine/app/text_table.h"

namespace zor {
namespace {

TextTable Table() {
  TextTable t;
  t.Set(100, "ADOAdobe");
  t.Set(101, "---");
  return t;
}

// With three numbers a code, a foundry's fonts go on under overflow codes
// of its name, registered (and saved) once each.
TEST(PictureNumbering, FullCodesGoOnUnderOverflowCodesOfTheSameName) {
  TFoundryRegistry foundries({{"JIN", "Jo Ink"}}, Table());
  const std::vector<TFontEntry> catalogue = {{"Old", "ADO", 2, ' '}, {"Old", "JIN", 3, ' '}, {"X", "NEW", 3, ' '}};
  for (const TFontEntry& e : catalogue) foundries.Reserve(e.Code);
  int saves = 0;
  TPictureNumbering numbering(catalogue, foundries, [&] { ++saves; }, 3);

  struct Step {
    const char* code;
    const char* numberedCode;
    int number;
    int saves;
  };
  const Step steps[] = {
      {"ADO", "ADO", 3, 0},  // the last of ADO
      {"ADO", "AD2", 1, 1},  // overflow, registered
      {"JIN", "JI2", 1, 2},  // JIN is full already
      {"ADO", "AD2", 2, 2},  //
      {"JIN", "JI2", 2, 2},  //
      {"PRI", "PRI", 1, 2},  // other codes keep their own numbers
      {"ADO", "AD2", 3, 2},  //
      {"ADO", "AD3", 1, 3},  // the second overflow code
      {"AD2", "AD3", 2, 3},  // asked for the overflow code itself
  };
  for (const Step& s : steps) {
    TFontEntry e{"Font", s.code, 0, ' '};
    ASSERT_TRUE(numbering.Number(e)) << s.code;
    EXPECT_EQ(e.Code, s.numberedCode) << s.code << " " << s.number;
    EXPECT_EQ(e.PictureNumber, s.number) << s.code;
    EXPECT_EQ(saves, s.saves) << s.code << " " << s.number;
  }
  EXPECT_EQ(foundries.NameOf("AD3"), "Adobe");
  EXPECT_EQ(foundries.NameOf("JI2"), "Jo Ink");
  // A code without a foundry name has nowhere to go on.
  TFontEntry unnamed{"Font", "NEW", 0, ' '};
  EXPECT_FALSE(numbering.Number(unnamed));
  EXPECT_EQ(unnamed.Code, "NEW");
  EXPECT_EQ(unnamed.PictureNumber, 0);
}

// The same catalogue and registry give the same numbers, and a registry
// that already holds an overflow code fills it before making another.
TEST(PictureNumbering, OverflowCodesOfTheRegistryAreFilledFirst) {
  TFoundryRegistry foundries({{"JIN", "Jo Ink"}, {"JI2", "Jo Ink"}}, Table());
  const std::vector<TFontEntry> catalogue = {{"A", "JIN", 2, ' '}, {"B", "JI2", 1, ' '}};
  TPictureNumbering numbering(catalogue, foundries, nullptr, 2);
  std::vector<std::pair<std::string, int>> got;
  for (int i = 0; i < 3; ++i) {
    TFontEntry e{"F" + std::to_string(i), "JIN", 0, '1'};
    ASSERT_TRUE(numbering.Number(e));
    got.push_back({e.Code, e.PictureNumber});
  }
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"JI2", 2}, {"JI3", 1}, {"JI3", 2}}));
}

TEST(PictureNumbering, DefaultLimitIsWhatAPictureNameHolds) {
  TFoundryRegistry foundries({}, Table());
  TPictureNumbering numbering({{"Old", "ADO", kMaxPictureNumber - 1, ' '}}, foundries, nullptr);
  TFontEntry last{"F", "ADO", 0, ' '}, next{"G", "ADO", 0, ' '};
  ASSERT_TRUE(numbering.Number(last));
  ASSERT_TRUE(numbering.Number(next));
  EXPECT_EQ(last.Code + std::to_string(last.PictureNumber), "ADO32767");
  EXPECT_EQ(next.Code + std::to_string(next.PictureNumber), "AD21");
}

}  // namespace
}  // namespace zor
