// FONTLIST.ALL is checked against FONTLIST.IDX; a copy out of step is read
// past (the catalogue sorted instead) and rewritten by writers and repair.
#include "engine/database/sorted_catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/errors.h"
#include "engine/database/database.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;
constexpr std::size_t kR = kFontRecordSize;

class SortedCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const TFontEntry& e : entries_) {
      const FontRecord r = EncodeFontRecord(e);
      idx_.append(r.begin(), r.end());
    }
    box_.writeFile("FONTLIST.IDX", idx_);
    ASSERT_TRUE(db_.RebuildSortedCatalogue());
    all_ = box_.readFile("FONTLIST.ALL");
  }
  std::vector<TFontEntry> Rows(const TSortedCatalogue& rows) const {
    std::vector<TFontEntry> out;
    for (std::int32_t r = 0; r < rows.count(); ++r) out.push_back(rows.entry(r));
    return out;
  }
  std::vector<TFontEntry> SortedEntries() const {
    return {entries_[3], entries_[1], entries_[2], entries_[4], entries_[0]};
  }

  // Catalogue order; sorted: Arial ADB, ARIAL ADO, arial ADO (equal keys,
  // catalogue order), Baskerville, Times.
  const std::vector<TFontEntry> entries_ = {{"Times", "MON", 1, ' '},
                                            {"ARIAL", "ADO", 2, ' '},
                                            {"arial", "ADO", 3, ' '},
                                            {"Arial", "ADB", 4, ' '},
                                            {"Baskerville", "LIN", 5, '1'}};
  test::Sandbox box_;
  TDatabase db_{box_.str()};
  std::string idx_, all_;
};

TEST_F(SortedCopyTest, StatesOfTheCopy) {
  const std::string r0 = all_.substr(0, kR), r1 = all_.substr(kR, kR), rest = all_.substr(2 * kR);
  std::string damaged = all_;
  damaged[3 * kR + 55] = 'x';
  const struct {
    const char* name;
    std::string copy;
    SortedCatalogueState state;
    const char* why;
  } cases[] = {
      {"in step", all_, SortedCatalogueState::InStep, ""},
      // Records of equal keys may stand in either order.
      {"equal keys swapped", r0 + all_.substr(2 * kR, kR) + r1 + all_.substr(3 * kR), SortedCatalogueState::InStep, ""},
      {"short", all_.substr(0, 3 * kR), SortedCatalogueState::Stale, "holds 3 records, the catalogue 5"},
      {"longer", all_ + r0, SortedCatalogueState::Stale, "holds 6 records"},
      {"partial record", all_ + "tail", SortedCatalogueState::Stale, "partial record"},
      {"out of order", r1 + r0 + rest, SortedCatalogueState::Stale, "out of order at record 1"},
      {"damaged record", damaged, SortedCatalogueState::Stale, "other records"},
      {"a record twice", r0 + r0 + rest, SortedCatalogueState::Stale, "other records"},
  };
  for (const auto& c : cases) {
    box_.writeFile("FONTLIST.ALL", c.copy);
    const SortedCatalogueCheck check = CheckSortedCatalogue(db_);
    EXPECT_EQ(check.state, c.state) << c.name;
    EXPECT_NE(check.why.find(c.why), std::string::npos) << c.name << ": " << check.why;
    if (c.state != SortedCatalogueState::InStep)
      EXPECT_NE(check.why.find("FONTLIST.ALL"), std::string::npos) << check.why;
  }
  fs::remove(box_ / "FONTLIST.ALL");
  EXPECT_EQ(CheckSortedCatalogue(db_).state, SortedCatalogueState::Missing);
  fs::remove(box_ / "FONTLIST.IDX");
  EXPECT_EQ(CheckSortedCatalogue(db_).state, SortedCatalogueState::NoCatalogue);
}

TEST_F(SortedCopyTest, RowsComeFromTheCopyOnlyWhenItIsInStep) {
  const TSortedCatalogue inStep = TSortedCatalogue::Load(db_);
  EXPECT_EQ(inStep.source(), TSortedCatalogue::Source::SortedFile);
  EXPECT_EQ(Rows(inStep), SortedEntries());
  EXPECT_EQ(inStep.why(), "");

  box_.writeFile("FONTLIST.ALL", all_.substr(kR) + all_.substr(0, kR));
  const TSortedCatalogue stale = TSortedCatalogue::Load(db_);
  EXPECT_EQ(stale.source(), TSortedCatalogue::Source::Catalogue);
  EXPECT_NE(stale.why().find("out of order"), std::string::npos);
  EXPECT_EQ(Rows(stale), SortedEntries());
  EXPECT_EQ(stale.entry(-1), EmptyFontEntry());
  EXPECT_EQ(stale.entry(5), EmptyFontEntry());

  // As when the window finds no sorted catalogue: as many empty rows.
  fs::remove(box_ / "FONTLIST.ALL");
  const TSortedCatalogue missing = TSortedCatalogue::Load(db_);
  EXPECT_EQ(missing.source(), TSortedCatalogue::Source::None);
  EXPECT_EQ(missing.count(), 5);
  EXPECT_EQ(missing.entry(0), EmptyFontEntry());
}

TEST_F(SortedCopyTest, DamagedRecordsAreNamedWhereTheyWereRead) {
  // Damaged in the catalogue only: the rows are the catalogue's, and the
  // damage is named by its catalogue record (Times is record 0, last row).
  std::string idx = idx_;
  idx[55] = 'x';
  box_.writeFile("FONTLIST.IDX", idx);
  const TSortedCatalogue fromCatalogue = TSortedCatalogue::Load(db_);
  EXPECT_EQ(fromCatalogue.source(), TSortedCatalogue::Source::Catalogue);
  EXPECT_EQ(fromCatalogue.entry(0), SortedEntries()[0]);
  try {
    fromCatalogue.entry(4);
    ADD_FAILURE() << "damage passed over";
  } catch (const ZorError& e) {
    EXPECT_NE(std::string(e.what()).find("FONTLIST.IDX record 0"), std::string::npos) << e.what();
  }
  // Damaged in both alike: the copy is in step and names its own record.
  std::string all = all_;
  all[4 * kR + 55] = 'x';
  box_.writeFile("FONTLIST.ALL", all);
  const TSortedCatalogue fromCopy = TSortedCatalogue::Load(db_);
  EXPECT_EQ(fromCopy.source(), TSortedCatalogue::Source::SortedFile);
  EXPECT_THROW(fromCopy.entry(4), ZorError);
  try {
    fromCopy.entry(4);
  } catch (const ZorError& e) {
    EXPECT_NE(std::string(e.what()).find("FONTLIST.ALL record 4"), std::string::npos) << e.what();
  }
}

TEST_F(SortedCopyTest, RepairRewritesOnlyACopyOutOfStep) {
  EXPECT_FALSE(RepairSortedCatalogue(db_));
  for (const std::string& bad : {all_.substr(kR) + all_.substr(0, kR), all_.substr(0, kR), std::string()}) {
    box_.writeFile("FONTLIST.ALL", bad);
    EXPECT_TRUE(RepairSortedCatalogue(db_));
    EXPECT_EQ(box_.readFile("FONTLIST.ALL"), all_);
  }
  fs::remove(box_ / "FONTLIST.ALL");
  EXPECT_TRUE(RepairSortedCatalogue(db_));
  EXPECT_EQ(box_.readFile("FONTLIST.ALL"), all_);
  // A copy that cannot be written is an error naming it.
  box_.writeFile("FONTLIST.ALL", "");
  fs::remove(box_ / "FONTLIST.ALL");
  fs::create_directory(box_ / "FONTLIST.ALL");
  EXPECT_THROW(RepairSortedCatalogue(db_), ZorError);
}

// The append path mends a copy out of step even when there is nothing to
// append, whatever its length.
TEST_F(SortedCopyTest, AppendingNothingNewMendsAStaleCopy) {
  for (const std::string& bad : {all_.substr(kR) + all_.substr(0, kR), all_.substr(0, 2 * kR) + all_.substr(0, 3 * kR)}) {
    box_.writeFile("FONTLIST.ALL", bad);
    EXPECT_EQ(db_.AppendFontEntries({entries_[4]}), std::vector<std::int32_t>{4});
    EXPECT_EQ(box_.readFile("FONTLIST.IDX"), idx_);
    EXPECT_EQ(box_.readFile("FONTLIST.ALL"), all_);
  }
}

}  // namespace
}  // namespace zor
