#include "engine/results/twin_text.h"

#include <gtest/gtest.h>

#include "support/sandbox.h"

namespace zor {
namespace {

// Four fonts: 0 and 2 one design, 1 and 3 two optical sizes of a family.
class TwinTextTest : public ::testing::Test {
 protected:
  TwinTextTest() {
    std::string all;
    for (const char* name : {"Tinos", "LM Roman 10", "Liberation Serif", "LM Roman 12"}) {
      std::string rec = name;
      rec.resize(49, ' ');
      rec += " GOO    1\r\n";
      all += rec;
    }
    box.writeFile("FONTLIST.IDX", all);
    db.SetDataDirectory(box.str());
    twins = TTwinGroups({{TwinKind::SameDesign, {0, 2}}, {TwinKind::OpticalSizes, {1, 3}}}, 4);
  }
  test::Sandbox box;
  TDatabase db;
  TTwinGroups twins;
};

TEST_F(TwinTextTest, NamesTheOtherFontsOfEachShownFontsGroup) {
  const TextTable& t = TextTable::Builtin();
  EXPECT_EQ(TwinLines(db, twins, {0}, t), (std::vector<std::string>{"Same design as Liberation Serif"}));
  EXPECT_EQ(TwinLines(db, twins, {1}, t), (std::vector<std::string>{"Optical sizes: LM Roman 12"}));
  // A twin shown already is not named again; a font without a group adds nothing.
  EXPECT_TRUE(TwinLines(db, twins, {0, 2}, t).empty());
  EXPECT_TRUE(TwinLines(db, TTwinGroups(), {0, 1}, t).empty());
  // Beside several fonts each line says whose group it is.
  EXPECT_EQ(TwinLines(db, twins, {0, 1}, t),
            (std::vector<std::string>{"Tinos: Same design as Liberation Serif", "LM Roman 10: Optical sizes: LM Roman 12"}));
}

}  // namespace
}  // namespace zor
