#include "engine/database/catalogue_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/text_table.h"
#include "engine/core/ascii.h"
#include "engine/core/errors.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "support/sandbox.h"

namespace zor {
namespace {

// A catalogue whose sorted order differs from its record order.
class CatalogueSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    texts_.Set(100, "ADOAdobe");
    texts_.Set(101, "BITBitstream");
    texts_.Set(102, "LINLinotype");
    texts_.Set(103, "---");
    std::string idx;
    for (const TFontEntry& e : std::vector<TFontEntry>{
             {"Zapf Chancery", "ADO", 1, '2'}, {"Futura", "BIT", 2, ' '}, {"Garamond", "ADO", 3, '2'},
             {"Baskerville", "LIN", 4, '1'},  {"Garamond", "ADO", 5, ' '}, {"Optima", "LIN", 6, '3'}}) {
      const FontRecord r = EncodeFontRecord(e);
      idx.append(r.begin(), r.end());
    }
    box_.writeFile("FONTLIST.IDX", idx);
    db_.SetDataDirectory(box_.str());
    ASSERT_TRUE(db_.RebuildSortedCatalogue());
    for (std::int32_t r = 0; r < db_.FontCount(); ++r)
      rows_.push_back(AsciiUpper(EntryDisplayText(db_.ReadSortedEntry(r), texts_)));
  }

  // Every row a search visits in turn, from the top until it starts over.
  std::vector<std::int32_t> AllMatches(const std::string& target) const {
    std::vector<std::int32_t> found;
    std::int32_t pos = SearchCatalogue(db_, target, -1, texts_);
    while (pos >= 0) {
      found.push_back(pos);
      pos = SearchCatalogue(db_, target, pos, texts_);
    }
    return found;
  }
  // The rows holding the target, straight from the rows' texts.
  std::vector<std::int32_t> RowsHolding(const std::string& target) const {
    std::vector<std::int32_t> out;
    for (std::size_t r = 0; r < rows_.size(); ++r)
      if (rows_[r].find(target) != std::string::npos) out.push_back(static_cast<std::int32_t>(r));
    return out;
  }

  test::Sandbox box_;
  TDatabase db_;
  TextTable texts_;
  std::vector<std::string> rows_;
};

TEST_F(CatalogueSearchTest, FindsStyleMarksFoundryNamesAndNamesInRowOrder) {
  struct Case {
    std::string target;  // as typed
    std::size_t count;
  } cases[] = {
      {"<ITA>", 2},  // Garamond <ita>, Zapf Chancery <ita>; not <bol,ita>
      {"ITA>", 3},
      {"ADOBE", 3},  // the foundry name is part of every row's text
      {"linotype", 2},
      {"GARAMOND", 2},
      {"RAMOND  (AD", 1},  // the regular Garamond: title, blank, foundry suffix
  };
  for (const Case& c : cases) {
    const std::vector<std::int32_t> found = AllMatches(c.target);
    EXPECT_EQ(found.size(), c.count) << c.target;
    EXPECT_EQ(found, RowsHolding(AsciiUpper(c.target))) << c.target;
  }
  // The rows are the sorted catalogue's: Baskerville comes first.
  EXPECT_EQ(AllMatches("BASKERVILLE"), std::vector<std::int32_t>{0});
}

TEST_F(CatalogueSearchTest, SearchAgainAfterTheLastRowOrWithoutMatchStartsOver) {
  const std::int32_t last = db_.FontCount() - 1;
  ASSERT_EQ(RowsHolding("ZAPF"), std::vector<std::int32_t>{last});
  EXPECT_EQ(SearchCatalogue(db_, "ZAPF", -1, texts_), last);
  EXPECT_EQ(SearchCatalogue(db_, "ZAPF", last, texts_), -1);
  EXPECT_EQ(SearchCatalogue(db_, "NOWHERE", -1, texts_), -1);
  // Searching on from a match skips that row and the ones before it.
  EXPECT_EQ(SearchCatalogue(db_, "ADOBE", RowsHolding("ADOBE").back(), texts_), -1);
}

TEST_F(CatalogueSearchTest, MissingSortedCatalogueFindsNothing) {
  std::filesystem::remove(box_ / "FONTLIST.ALL");
  EXPECT_EQ(SearchCatalogue(db_, "GARAMOND", -1, texts_), -1);
}

// A record damaged in the catalogue and in its sorted copy alike.
TEST_F(CatalogueSearchTest, DamagedRecordIsAnError) {
  std::string all = box_.readFile("FONTLIST.ALL");
  std::string idx = box_.readFile("FONTLIST.IDX");
  const std::string record = all.substr(2 * kFontRecordSize, kFontRecordSize);
  const std::size_t inCatalogue = idx.find(record);
  ASSERT_EQ(inCatalogue % kFontRecordSize, 0u);
  all[2 * kFontRecordSize + 55] = 'x';  // picture-number field of row 2
  idx[inCatalogue + 55] = 'x';
  box_.writeFile("FONTLIST.ALL", all);
  box_.writeFile("FONTLIST.IDX", idx);
  EXPECT_EQ(SearchCatalogue(db_, rows_[0].substr(0, 6), -1, texts_), 0);  // before the damage
  std::int32_t examined = -1;
  try {
    SearchCatalogue(db_, "NOWHERE", -1, texts_, &examined);
    ADD_FAILURE() << "the damaged record was passed over";
  } catch (const ZorError& e) {
    EXPECT_NE(std::string(e.what()).find("FONTLIST.ALL record 2"), std::string::npos) << e.what();
  }
  EXPECT_EQ(examined, 2);
}

// A sorted copy that is not in step with the catalogue is not trusted: the
// search finds what it finds in a copy made anew.
TEST_F(CatalogueSearchTest, StaleOrDamagedCopySearchesLikeARebuiltOne) {
  const std::string all = box_.readFile("FONTLIST.ALL");
  const std::size_t r = kFontRecordSize;
  const struct {
    const char* name;
    std::string copy;
  } cases[] = {
      {"cut short", all.substr(0, 2 * r)},
      {"a partial record", all.substr(0, 5 * r + 30)},
      {"out of order", all.substr(3 * r) + all.substr(0, 3 * r)},
      {"one record more", all + all.substr(0, r)},
      {"a damaged record", all.substr(0, 2 * r + 55) + "x" + all.substr(2 * r + 56)},
      {"another font in place of one", all.substr(0, r) + all.substr(0, r) + all.substr(2 * r)},
      {"empty", ""},
  };
  const std::vector<std::string> targets = {"<ITA>", "ADOBE", "GARAMOND", "BASKERVILLE", "ZAPF"};
  std::vector<std::vector<std::int32_t>> expected;
  for (const std::string& t : targets) expected.push_back(AllMatches(t));
  for (const auto& c : cases) {
    box_.writeFile("FONTLIST.ALL", c.copy);
    for (std::size_t i = 0; i < targets.size(); ++i) EXPECT_EQ(AllMatches(targets[i]), expected[i]) << c.name;
  }
}

// Many rows to a foundry code, and codes the table names differently or
// not at all: every row's foundry part is its own code's.
TEST(CatalogueSearchCodes, EachRowShowsItsOwnCodesFoundry) {
  TextTable texts;
  texts.Set(100, "ADOAdobe");
  texts.Set(101, "BITBitstream");
  texts.Set(102, "---");
  const std::vector<std::string> codes = {"ADO", "BIT", "ado", "XYZ", "---", "AD", "BI "};
  test::Sandbox box;
  std::string idx;
  for (int n = 0; n < 70; ++n) {
    const TFontEntry e{"Face " + std::to_string(n), codes[std::size_t(n) % codes.size()], n, "  123"[n % 4]};
    const FontRecord r = EncodeFontRecord(e);
    idx.append(r.begin(), r.end());
  }
  box.writeFile("FONTLIST.IDX", idx);
  TDatabase db(box.str());
  ASSERT_TRUE(db.RebuildSortedCatalogue());
  std::vector<std::string> shown;
  for (std::int32_t r = 0; r < db.FontCount(); ++r)
    shown.push_back(AsciiUpper(EntryDisplayText(db.ReadSortedEntry(r), texts)));
  for (const std::string target : {"(ADOBE)", "(BITSTREAM)", ">  (", "4  (", "<BOL>  (ADOBE)", "9 ", "("}) {
    std::vector<std::int32_t> expected, found;
    for (std::size_t r = 0; r < shown.size(); ++r)
      if (shown[r].find(target) != std::string::npos) expected.push_back(static_cast<std::int32_t>(r));
    for (std::int32_t pos = SearchCatalogue(db, target, -1, texts); pos >= 0;
         pos = SearchCatalogue(db, target, pos, texts))
      found.push_back(pos);
    EXPECT_FALSE(expected.empty()) << target;
    EXPECT_EQ(found, expected) << target;
  }
}

}  // namespace
}  // namespace zor
