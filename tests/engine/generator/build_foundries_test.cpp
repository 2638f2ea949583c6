// How a build gives makers beyond the code table codes of their own.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/text_table.h"
#include "engine/database/foundry_registry.h"
#include "engine/generator/build_database.h"
#include "fake_rasteriser.h"
#include "support/sandbox.h"

namespace zor {
namespace {

std::unique_ptr<IGlyphRasteriser> MakeInstalled() {
  auto r = std::make_unique<test::FakeRasteriser>();
  int variant = 0;
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"})
    test::AddPlainFont(*r, name, ' ', variant++);
  return r;
}

FontJob Job(const char* name, const char* code, const char* maker = "") {
  return FontJob(TFontEntry{name, code, 0, ' '}, maker);
}

std::vector<FontJob> MakersJobs() {
  return {Job("Alpha", "PRI", "Jo Ink"), Job("Beta", "PRI", "Jolly Ink"), Job("Gamma", "PRI", "jo ink"),
          Job("Delta", "PRI"),           Job("Epsilon", "ADO"),            Job("Zeta", "PRI", "Adobe")};
}

std::vector<std::string> Codes(const BuildResult& r) {
  std::vector<std::string> codes;
  for (const TFontEntry& e : r.added) codes.push_back(e.Name + "/" + e.Code);
  return codes;
}

TEST(BuildFoundries, MakersGetCodesInJobOrderKeptInTheDatabase) {
  test::Sandbox box;
  TDatabase db(box.str());
  const BuildResult first = BuildDatabase(db, MakersJobs(), MakeInstalled, 3);
  EXPECT_EQ(Codes(first), (std::vector<std::string>{"Alpha/JIN", "Beta/JOI", "Gamma/JIN", "Delta/PRI",
                                                    "Epsilon/ADO", "Zeta/ADO"}));
  const std::vector<FoundryRow> rows = {{"JIN", "Jo Ink"}, {"JOI", "Jolly Ink"}};
  EXPECT_EQ(LoadFoundryRows(box.str()), rows);
  EXPECT_TRUE(std::filesystem::exists(box / "PICT/JIN/JIN00002.BMP"));
  const std::string file = box.readFile(kFoundriesFileName);

  // Run again: nothing added, the file as it was.
  const BuildResult again = BuildDatabase(db, MakersJobs(), MakeInstalled, 2);
  EXPECT_TRUE(again.added.empty());
  EXPECT_EQ(again.alreadyCatalogued, 6);
  EXPECT_EQ(box.readFile(kFoundriesFileName), file);

  // Another database with the same jobs gets the same codes.
  test::Sandbox other;
  TDatabase db2(other.str());
  EXPECT_EQ(Codes(BuildDatabase(db2, MakersJobs(), MakeInstalled, 1)), Codes(first));
  EXPECT_EQ(other.readFile(kFoundriesFileName), file);
}

TEST(BuildFoundries, WhatTheCatalogueHoldsIsKept) {
  test::Sandbox box;
  TDatabase db(box.str());
  // Catalogued before: Alpha as private (before makers had codes), Beta
  // under an overflow code of its maker, and a code JIN typed by hand.
  BuildDatabase(db, {Job("Alpha", "PRI"), Job("Beta", "JI2"), Job("Delta", "JIN")}, MakeInstalled, 1);
  box.writeFile(kFoundriesFileName, "JOL\tJolly Ink\nJI2\tJolly Ink\n");

  const BuildResult r = BuildDatabase(db, {Job("Alpha", "PRI", "Jo Ink"), Job("Beta", "PRI", "Jolly Ink"),
                                           Job("Gamma", "PRI", "Jo Ink"), Job("Zeta", "PRI", "Jolly Ink")},
                                      MakeInstalled, 1);
  EXPECT_EQ(r.alreadyCatalogued, 2);
  // JIN is the catalogue's already: Jo Ink gets the next code of its name.
  EXPECT_EQ(Codes(r), (std::vector<std::string>{"Gamma/JOI", "Zeta/JOL"}));
  EXPECT_EQ(LoadFoundryRows(box.str()),
            (std::vector<FoundryRow>{{"JOL", "Jolly Ink"}, {"JI2", "Jolly Ink"}, {"JOI", "Jo Ink"}}));
}

}  // namespace
}  // namespace zor
