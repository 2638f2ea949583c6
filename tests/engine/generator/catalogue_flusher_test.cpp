#include "engine/generator/catalogue_flusher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/errors.h"
#include "engine/generator/database_creation.h"
#include "support/sandbox.h"

namespace zor {
namespace {

// Fonts first .. first + count - 1, each from its own Debian package.
CatalogueBatch Batch(int first, int count) {
  CatalogueBatch b;
  for (int n = first; n < first + count; ++n) {
    const TFontEntry e{"Font " + std::to_string(n), "PRI", n + 1, ' '};
    b.entries.push_back(e);
    b.numbers.push_back(n);
    b.sources.push_back(MakeFontSource(e, TFontOrigin{FontSourceKind::Debian, "fonts-" + std::to_string(n)}));
  }
  return b;
}

std::vector<std::string> Names(const TDatabase& db) {
  std::vector<std::string> names;
  for (const TFontEntry& e : db.ReadFontEntries()) names.push_back(e.Name);
  return names;
}

std::vector<std::string> Packages(const TDatabase& db) {
  std::vector<std::string> packages;
  const TFontSources sources = TFontSources::Load(db);
  for (const TFontSource& s : sources.All()) packages.push_back(s.package);
  return packages;
}

class CatalogueFlusherTest : public ::testing::TestWithParam<bool> {
 protected:
  CatalogueFlusherTest() { EnsureDatabase(db, held); }
  test::Sandbox box;
  TDatabase db{box.str()};
  TDatabaseWriteLock held = TDatabaseWriteLock::Acquire(box.str());
};

// Batches go in the order handed in, whether they are catalogued one by
// one or together, with the sorted catalogue in step.
TEST_P(CatalogueFlusherTest, CataloguesBatchesInTheOrderHandedIn) {
  {
    TCatalogueFlusher flusher(db, held, GetParam());
    flusher.Hand(Batch(0, 2));
    flusher.Hand(Batch(2, 1));
    flusher.Hand(CatalogueBatch{});
    flusher.Hand(Batch(3, 3));
    flusher.Wait();
    EXPECT_EQ(Names(db), (std::vector<std::string>{"Font 0", "Font 1", "Font 2", "Font 3", "Font 4", "Font 5"}));
    EXPECT_EQ(Packages(db), (std::vector<std::string>{"fonts-0", "fonts-1", "fonts-2", "fonts-3", "fonts-4",
                                                      "fonts-5"}));
    EXPECT_EQ(db.SortedRecordCount(), 6);
    // Handed in and not waited for: catalogued before the flusher goes.
    flusher.Hand(Batch(6, 2));
  }
  EXPECT_EQ(db.FontCount(), 8);
  EXPECT_EQ(db.SortedRecordCount(), 8);
  EXPECT_EQ(Packages(db).back(), "fonts-7");
}

// A batch that cannot be catalogued as numbered fails, and nothing handed
// in after it is catalogued; the fonts before it stay.
TEST_P(CatalogueFlusherTest, NothingAfterAFailedBatchIsCatalogued) {
  TCatalogueFlusher flusher(db, held, GetParam());
  flusher.Hand(Batch(0, 2));
  flusher.Wait();  // else catalogued together with the next, failing too
  CatalogueBatch misnumbered = Batch(2, 1);
  misnumbered.numbers = {5};
  bool thrown = false;
  try {
    flusher.Hand(std::move(misnumbered));
    flusher.Wait();
  } catch (const ZorError& e) {
    thrown = true;
    EXPECT_NE(std::string(e.what()).find("as font 5"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(thrown);
  EXPECT_THROW(flusher.Hand(Batch(3, 1)), ZorError);
  EXPECT_THROW(flusher.Wait(), ZorError);
  // The misnumbered font's entry went in before its number was checked; its
  // source and every later font did not.
  EXPECT_EQ(db.FontCount(), 3);
  EXPECT_EQ(Packages(db), (std::vector<std::string>{"fonts-0", "fonts-1"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, CatalogueFlusherTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Background" : "Foreground"; });

}  // namespace
}  // namespace zor
