/*
 * Checks how fonts with nearly equal patterns are found and grouped, and that the groups file
 * follows the catalogue. The first tests write a synthetic database to a sandbox, read it back as
 * TTwinPatterns and compare the groups or pairs found with known distances. Those distances are
 * exact because the fonts are derived from one another by adding a chosen sum of differences. The
 * last tests run BuildDatabase and GenerateFont on fake fonts and look at the file they leave.
 */
#include "engine/generator/twin_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/errors.h"
#include "engine/database/twin_groups.h"
#include "engine/generator/build_database.h"
#include "engine/generator/optical_sizes.h"
#include "engine/generator/pattern_generator.h"
#include "engine/core/char_index.h"
#include "fake_rasteriser.h"
#include "support/sandbox.h"

namespace zor {

// Lets GoogleTest print a group as "twins 0 2 4" when a comparison fails. It is found by
// argument-dependent lookup, which would not see it inside the unnamed namespace below.
void PrintTo(const TwinGroup& g, std::ostream* os) {
  *os << (g.kind == TwinKind::SameDesign ? "twins" : "sizes");
  for (std::int32_t f : g.fonts) *os << " " << f;
}

namespace {

using Fonts = std::vector<std::int32_t>;
using Cells = std::vector<std::uint8_t>;  // 62 x 64 fractions in 1/255

// A font of a synthetic database: its fractions, or a character it lacks.
struct Synthetic {
  std::string name;
  char style = ' ';
  Cells cells;
  int lacks = -1;  // index of a character recorded with no counts
};

// Writes the catalogue and the 62 counts-form files: each cell's counts are
// q black and 255 - q white, so the fractions are exactly q / 255.
void WriteDatabase(const std::string& dir, const std::vector<Synthetic>& fonts) {
  TDatabaseHandles h;
  h.SetDatabaseDirectory(0, dir);
  ASSERT_TRUE(h.CreateDatabase(0));
  TDatabase db(dir);
  std::vector<TFontEntry> entries;
  for (const Synthetic& f : fonts) entries.push_back({f.name, "PRI", 1, f.style});
  db.AppendFontEntries(entries);
  // One file per character, holding the fonts' records in catalogue order. That order ties a
  // record to its font, so a font lacking the character still gets a record, with zero counts;
  // skipping it would shift the fonts after it.
  for (int ch = 0; ch < kCharCount; ++ch) {
    std::string file;
    for (const Synthetic& f : fonts) {
      TFeatureCounts counts{};
      for (int i = 0; i < 64; ++i) {
        const int q = f.cells[std::size_t(ch * 64 + i)];
        counts[std::size_t(i)] = ch == f.lacks ? TCellCount{0, 0} : TCellCount{std::int16_t(q), std::int16_t(255 - q)};
      }
      const PatternRecord r = EncodeCounts(counts);
      file.append(reinterpret_cast<const char*>(r.data()), r.size());
    }
    std::ofstream(db.PatternFileName(IndexChar(ch), PatternForm::Counts), std::ios::binary) << file;
  }
}

// Stays within 20 to 200 so that Moved can add 40 to a cell and still fit a byte and a fraction of
// at most 1 (240 / 255). The fixed seed makes each run see the same patterns.
Cells Base(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(20, 200);
  Cells c(TTwinPatterns::kCells);
  for (auto& v : c) v = std::uint8_t(value(random));
  return c;
}

// c with the sum of differences sad added from cell `from` on, at most 40
// a cell and each cell once (the values stay fractions).
Cells Moved(Cells c, std::uint64_t sad, std::size_t from = 0) {
  EXPECT_LE(sad, 40u * c.size());
  // Wraps round at the last cell: a sum of 10118 from cell 0 gives 252 cells 40 each and the next
  // one 38. Moves applied one after the other add up only if their cell ranges do not overlap, or
  // a cell could pass 255.
  for (std::size_t i = from; sad > 0 && i < from + c.size(); ++i) {
    const auto step = std::min<std::uint64_t>(40, sad);
    c[i % c.size()] = std::uint8_t(c[i % c.size()] + step);
    sad -= step;
  }
  return c;
}

// The inverse of Distance, rounded to a whole sum: over 62 x 64 cells, 0.010 becomes 0.010 * 255 *
// 3968 = 10118.
std::uint64_t Sad(double distance) { return std::uint64_t(distance * 255 * TTwinPatterns::kCells + 0.5); }

std::vector<TwinGroup> GroupsOf(const test::Sandbox& box, const std::vector<Synthetic>& fonts) {
  WriteDatabase(box.str(), fonts);
  return FindTwinGroups(TTwinPatterns::Read(TDatabase(box.str())));
}

// A and C are 0.020 apart but share a group through B, so links are followed transitively. Font 6
// has A's patterns except for character 51, which has no counts, and that alone keeps it out.
// Fonts 3 and 5 form their own group because styles are never mixed.
TEST(TwinFinder, LinksFontsOfOneStyleAndLeavesOutIncompleteOnes) {
  const Cells a = Base(1);
  const Cells b = Moved(a, Sad(0.010));
  const Cells c = Moved(b, Sad(0.010), 2000);  // 0.020 from a: linked through b
  test::Sandbox box;
  const auto groups = GroupsOf(box, {{"A", ' ', a},
                                     {"Far", ' ', Moved(a, Sad(0.05))},
                                     {"B", ' ', b},
                                     {"A", '1', a},                  // another style of A's patterns
                                     {"C", ' ', c},
                                     {"B", '1', b},
                                     {"A copy lacking z", ' ', a, 51},
                                     {"Other", ' ', Base(2)}});
  EXPECT_EQ(groups, (std::vector<TwinGroup>{{TwinKind::SameDesign, {0, 2, 4}}, {TwinKind::SameDesign, {3, 5}}}));
}

TEST(TwinFinder, TheThresholdIsInclusive) {
  // The cast cuts off the fraction, giving the largest whole sum within the threshold; one more
  // unit in a single cell must already separate the two fonts.
  const std::uint64_t limit = std::uint64_t(kTwinThreshold * 255 * TTwinPatterns::kCells);
  for (const auto& [sad, twins] : {std::pair{limit, true}, std::pair{limit + 1, false}}) {
    test::Sandbox box;
    const Cells a = Base(3);
    const auto groups = GroupsOf(box, {{"A", ' ', a}, {"B", ' ', Moved(a, sad)}});
    EXPECT_EQ(groups.size(), twins ? 1u : 0u) << sad;
    const TTwinPatterns p = TTwinPatterns::Read(TDatabase(box.str()));
    EXPECT_NEAR(p.Distance(0, 1), double(sad) / (255.0 * TTwinPatterns::kCells), 1e-12);
  }
}

// Fam 9 and Fam 10 have identical patterns, yet the result is one group of sizes and no twins. Fam
// 17 belongs to it although it is 0.12 from Fam 10, being 0.06 from Fam 12. Far 10 and Far 12 show
// that matching names are not enough: their patterns are unrelated.
TEST(TwinFinder, OpticalSizesAreGroupedByNameAndNeverTwins) {
  const Cells ten = Base(4);
  const Cells twelve = Moved(ten, Sad(0.06));
  test::Sandbox box;
  const auto groups = GroupsOf(box, {{"Fam 10", ' ', ten},
                                     {"Fam 12", ' ', twelve},
                                     {"Fam 17", ' ', Moved(twelve, Sad(0.06), 1600)},  // 0.12 from 10
                                     {"Fam 9", ' ', ten},                               // the same as 10
                                     {"Fam Bold 10", ' ', Moved(ten, Sad(0.05), 2500)},  // another family
                                     {"Fam 12", '2', ten},                              // alone in its style
                                     {"Far 10", ' ', Base(5)},
                                     {"Far 12", ' ', Base(6)}});
  EXPECT_EQ(groups, (std::vector<TwinGroup>{{TwinKind::OpticalSizes, {0, 1, 2, 3}}}));
}

TEST(TwinFinder, NearPairsAreThoseOfAComparisonOfEveryPair) {
  // Clusters of alike fonts in two styles, some pairs near any limit.
  std::vector<Synthetic> fonts;
  std::mt19937 random(7);
  for (int cluster = 0; cluster < 6; ++cluster) {
    const Cells base = Base(100 + unsigned(cluster));
    for (int k = 0; k < 8; ++k)
      fonts.push_back({"F" + std::to_string(fonts.size()), k % 3 == 0 ? '1' : ' ',
                       Moved(base, std::uniform_int_distribution<std::uint64_t>(0, Sad(0.03))(random),
                             std::size_t(k) * 500)});
  }
  test::Sandbox box;
  WriteDatabase(box.str(), fonts);
  const TTwinPatterns p = TTwinPatterns::Read(TDatabase(box.str()));
  // Fonts of one cluster lie up to 0.03 from their base, hence up to 0.06 from each other, so
  // pairs can fall on either side of these limits.
  for (const double limit : {0.005, kTwinThreshold, 0.02, 0.05}) {
    std::vector<std::pair<Fonts, double>> expected;
    for (std::int32_t a = 0; a < p.FontCount(); ++a)
      for (std::int32_t b = a + 1; b < p.FontCount(); ++b) {
        const double d = p.Distance(a, b);
        // DistanceWithin owes the exact distance only up to the limit; beyond it, any value above
        // the limit will do.
        const double within = p.DistanceWithin(a, b, limit);
        if (d <= limit) EXPECT_EQ(within, d);
        else EXPECT_GT(within, limit);
        if (p.Entry(a).Style == p.Entry(b).Style && d <= limit) expected.push_back({{a, b}, d});
      }
    std::vector<std::pair<Fonts, double>> found;
    // Compared as a sequence: NearPairs must give a < b and sort its pairs by a, then b, as the
    // loops above do.
    for (const TwinPair& q : NearPairs(p, limit)) found.push_back({{q.a, q.b}, q.distance});
    EXPECT_EQ(found, expected) << limit;
  }
}

// A size is a number standing as a word of its own, replaced by # in the stem; "08" reads as 8.
// Two numbers, digits joined to letters, four digits or a name that is only a number give an empty
// stem and size 0.
TEST(OpticalSizes, SplitsANameAtItsOneSizeNumber) {
  struct Case {
    const char* name;
    const char* stem;
    int size;
  };
  const Case cases[] = {
      {"LM Roman 10", "LM Roman #", 10},
      {"LM Roman Slanted 17", "LM Roman Slanted #", 17},
      {"EB Garamond 08", "EB Garamond #", 8},
      {"Source 4 Serif", "Source # Serif", 4},
      {"Two 10 Numbers 12", "", 0},
      {"C059", "", 0},
      {"Font 1234", "", 0},
      {"10", "", 0},
      {"Plain", "", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    const OpticalSize s = SplitOpticalSize(c.name);
    EXPECT_EQ(s.stem, c.stem) << c.name;
    EXPECT_EQ(s.size, c.size) << c.name;
  }
}

// The groups a build and the fonts generated one by one leave are those of
// the whole catalogue, written beside it.
class TwinGroupsOfWriters : public ::testing::Test {
 protected:
  static std::unique_ptr<IGlyphRasteriser> MakeInstalled() {
    auto r = std::make_unique<test::FakeRasteriser>();
    // Copies draw the same glyphs under another name.
    for (const char* name : {"Alpha", "Alpha Copy"}) test::AddPlainFont(*r, name, ' ', 1);
    // Variant 6 draws bars 35 pixels wider than variant 1, enough to keep Beta from being a twin
    // of Alpha.
    for (const char* name : {"Beta", "Beta Copy"}) test::AddPlainFont(*r, name, ' ', 6);
    test::AddPlainFont(*r, "Alpha", '1', 1);
    return r;
  }
  static std::vector<FontJob> Jobs(const std::vector<const char*>& names) {
    std::vector<FontJob> jobs;
    for (const char* n : names) jobs.push_back({TFontEntry{n, "PRI", 0, ' '}});
    return jobs;
  }
};

TEST_F(TwinGroupsOfWriters, ABuildWritesThemAndEachGenerationUpdatesThem) {
  test::Sandbox built;
  TDatabase db(built.str());
  BuildDatabase(db, Jobs({"Alpha", "Beta", "Alpha Copy"}), MakeInstalled, 2);
  TTwinGroups groups = TTwinGroups::Load(db);
  EXPECT_EQ(groups.Twins(0), Fonts{2});
  EXPECT_EQ(groups.Twins(1), Fonts{});

  auto r = MakeInstalled();
  EXPECT_EQ(GenerateFont(db, TFontEntry{"Beta Copy", "PRI", 1, ' '}, *r, nullptr), 3);
  EXPECT_EQ(GenerateFont(db, TFontEntry{"Alpha", "PRI", 1, '1'}, *r, nullptr), 4);
  groups = TTwinGroups::Load(db);
  EXPECT_EQ(groups.Twins(1), Fonts{3});
  EXPECT_EQ(groups.Twins(4), Fonts{});  // bold: another style

  // The same file as a build of all five at once.
  test::Sandbox whole;
  // The jobs follow the order in which the fonts entered the first database, since the file names
  // fonts by number: 0 to 2 from the build, then 3 and 4.
  TDatabase all(whole.str());
  std::vector<FontJob> jobs = Jobs({"Alpha", "Beta", "Alpha Copy", "Beta Copy"});
  jobs.push_back({TFontEntry{"Alpha", "PRI", 0, '1'}});
  BuildDatabase(all, jobs, MakeInstalled, 3);
  EXPECT_EQ(built.readFile(kTwinsFileName), whole.readFile(kTwinsFileName));
  EXPECT_NE(built.readFile(kTwinsFileName).find("twins 0 2  # Alpha | Alpha Copy\n"), std::string::npos);
}

TEST_F(TwinGroupsOfWriters, AFailedBuildThatAddedNothingLeavesNoFile) {
  test::Sandbox box;
  TDatabase db(box.str());
  BuildDatabase(db, {}, MakeInstalled, 1);
  EXPECT_TRUE(std::filesystem::exists(box / kTwinsFileName));  // a build of nothing: groups of none
  // Removed so that the last check cannot be met by the file of the empty build.
  std::filesystem::remove(box / kTwinsFileName);
  box.writeFile("DTA/a0", "");  // a values-form file: the build refuses the database
  EXPECT_THROW(BuildDatabase(db, Jobs({"Alpha"}), MakeInstalled, 1), ZorError);
  EXPECT_FALSE(std::filesystem::exists(box / kTwinsFileName));
}

}  // namespace
}  // namespace zor
