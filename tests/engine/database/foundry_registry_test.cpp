/*
 * Tests the registry that gives font makers three-character codes and keeps the ones missing from
 * the text table in a file of the database. CodeFor looks for the maker among known names first;
 * for a new one it tries codes built from the name until one is free, so results depend on the
 * order of calls. Reserve blocks a code and has to come before the CodeFor that might take it.
 * Save needs the write lock of the same database.
 */
#include "engine/database/foundry_registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "engine/app/text_table.h"
#include "engine/database/write_lock.h"
#include "support/sandbox.h"

namespace zor {
namespace {

TextTable SmallTable() {
  TextTable t;
  t.Set(100, "ADOAdobe");
  t.Set(101, "PRIPrivate");
  t.Set(102, "TABThe ABeeZee Shop");
  t.Set(103, "---");
  return t;
}

TEST(FoundryRowsFile, ParsesWhatItFormatsAndSkipsWhatDoesNotParse) {
  const std::vector<FoundryRow> rows = {{"ABE", "The ABeeZee Project Authors"}, {"X2Z", "S\xc3\xb8rensen"}};
  EXPECT_EQ(ParseFoundryRows(FormatFoundryRows(rows)), rows);
  // A valid line is three capitals or digits, a tab and a name that is not blank. Other lines are
  // skipped without an error, and the last line needs no line end.
  const std::string text =
      "# comment\r\n"
      "ABE\tThe ABeeZee Project Authors\r\n"
      "\n"
      "abc\tlower-case code\n"
      "AB\tshort code\n"
      "ABCD\tlong code\n"
      "AB-\tcharacter outside the code set\n"
      "ABC name after a blank\n"
      "NON\t \n"
      "X2Z\tS\xc3\xb8rensen";  // no line end at the end
  EXPECT_EQ(ParseFoundryRows(text), rows);
}

TEST(FoundryRegistryTest, DropsRowsClashingWithTheTableOrAnEarlierRow) {
  const TFoundryRegistry reg({{"ADO", "Not Adobe"}, {"NEW", "New One"}, {"NEW", "Again"}, {"ABC", "Abc"}},
                             SmallTable());
  // ADO belongs to the table, and the second NEW loses to the first. Dropping such rows does not
  // count as a change, as Changed() below shows.
  EXPECT_EQ(reg.Rows(), (std::vector<FoundryRow>{{"NEW", "New One"}, {"ABC", "Abc"}}));
  EXPECT_EQ(reg.NameOf("ado"), "Adobe");
  EXPECT_EQ(reg.NameOf("NEW"), "New One");
  EXPECT_EQ(reg.NameOf("ZZZ"), "");
  EXPECT_FALSE(reg.Changed());
}

TEST(FoundryRegistryTest, MakersKeepTheirCodesAndNewOnesGetFreeCodes) {
  TFoundryRegistry reg({{"ABE", "Abe Type"}}, SmallTable());
  reg.Reserve("JOI");  // used in the catalogue
  struct Step {
    const char* maker;
    const char* code;
  };
  // One registry serves the steps from top to bottom, so moving a line changes codes further down:
  // without "Jo Ink" before it, "Jolly Ink" would get JIN.
  const Step steps[] = {
      {"adobe", "ADO"},                         // the table's name, any case
      {"Private", "PRI"},                       //
      {"ABE TYPE", "ABE"},                      // the file's
      {"The ABeeZee Project Authors", "ABZ"},   // ABE is taken: its first letter with two later
      {"Jo Ink", "JIN"},                        // initial and two letters of the second word
      {"Jolly Ink", "JOL"},                     // JIN taken, JOI reserved: the first word's start
      {"Max Ultra Sans", "MUS"},                // three initials
      {"Max Ultra Serif", "MUL"},               // MUS taken: initial and two of the second word
      {"jo ink", "JIN"},                        // met before
      {"", ""}, {"   ", ""},                    // nobody
  };
  for (const Step& s : steps) EXPECT_EQ(reg.CodeFor(s.maker), s.code) << s.maker;
  EXPECT_TRUE(reg.Changed());
  // The file's ABE and five new codes, in order of creation. Makers found in the table add no row,
  // nor do repeated or blank names.
  EXPECT_EQ(reg.Rows().size(), 6u);
  EXPECT_EQ(reg.Rows()[3], (FoundryRow{"JOL", "Jolly Ink"}));
}

TEST(FoundryRegistryTest, TheSameMakersInTheSameOrderGetTheSameCodes) {
  // The literal is split after \x89 because the c of "cole" is a hex digit and would be taken into
  // the escape.
  const char* makers[] = {"Omega Type", "Omnibus", "Om", "Oscar Mike", "1001 Fonts", "\xc3\x89" "cole", "--"};
  std::vector<std::string> first;
  for (int run = 0; run < 2; ++run) {
    TFoundryRegistry reg({}, SmallTable());
    std::vector<std::string> codes;
    for (const char* m : makers) codes.push_back(reg.CodeFor(m));
    if (run == 0) first = codes;
    EXPECT_EQ(codes, first);
  }
  // "Om" has two letters and is filled up with the digit 2. The non-ASCII first letter of the
  // sixth name is passed over, which leaves COL, and a name without letters or digits falls back
  // to AAA.
  EXPECT_EQ(first, (std::vector<std::string>{"OTY", "OMN", "OM2", "OMI", "1FO", "COL", "AAA"}));
}

TEST(FoundryRegistryTest, NamesWithoutEnoughLettersStillGetCodes) {
  TFoundryRegistry reg({}, TextTable());
  std::set<std::string> codes;
  for (int i = 0; i < 40; ++i) codes.insert(reg.CodeFor("Q" + std::to_string(i) + " -"));
  // The set drops repeats, so 40 members mean 40 different codes.
  EXPECT_EQ(codes.size(), 40u);
  for (const std::string& c : codes) EXPECT_EQ(c.size(), 3u) << c;
}

TEST(FoundryRegistryTest, OverflowCodesShareTheName) {
  TFoundryRegistry reg({{"ABE", "Abe Type"}}, SmallTable());
  reg.Reserve("AD2");
  // Two characters are kept and the third counts up from 2; AD2 is reserved, hence AD3. Extending
  // AB2 gives AB3 in the same group, and CodesOf asked with AD3 still starts at ADO.
  EXPECT_EQ(reg.AddOverflowCode("ADO"), "AD3");
  EXPECT_EQ(reg.AddOverflowCode("ABE"), "AB2");
  EXPECT_EQ(reg.AddOverflowCode("AB2"), "AB3");
  EXPECT_EQ(reg.AddOverflowCode("ZZZ"), "");  // no name to carry on
  EXPECT_EQ(reg.NameOf("AD3"), "Adobe");
  EXPECT_EQ(reg.CodesOf("AD3"), (std::vector<std::string>{"ADO", "AD3"}));
  EXPECT_EQ(reg.CodesOf("ABE"), (std::vector<std::string>{"ABE", "AB2", "AB3"}));
  EXPECT_EQ(reg.CodesOf("ZZZ"), (std::vector<std::string>{"ZZZ"}));
  // A maker met again gets its own code, not an overflow code.
  EXPECT_EQ(reg.CodeFor("abe type"), "ABE");
}

TEST(FoundryRegistryTest, SavedUnderTheLockAndLoadedWhateverTheCase) {
  test::Sandbox box;
  TFoundryRegistry reg({}, SmallTable());
  reg.CodeFor("Jo Ink");
  {
    // Ends with this block, so the loads further down run without the lock.
    const TDatabaseWriteLock held = TDatabaseWriteLock::Acquire(box.str());
    reg.Save(box.str(), held);
    EXPECT_FALSE(reg.Changed());
    test::Sandbox other;
    const TDatabaseWriteLock otherLock = TDatabaseWriteLock::Acquire(other.str());
    EXPECT_THROW(reg.Save(box.str(), otherLock), std::invalid_argument);
  }
  std::filesystem::rename(box / kFoundriesFileName, box / "foundries.txt");
  EXPECT_EQ(LoadFoundryRows(box.str()), (std::vector<FoundryRow>{{"JIN", "Jo Ink"}}));
  EXPECT_EQ(TFoundryRegistry::Load(box.str(), SmallTable()).CodeFor("Jo Ink"), "JIN");
  test::Sandbox empty;
  EXPECT_TRUE(LoadFoundryRows(empty.str()).empty());
  // A directory in the file's place yields no rows and no error, just as a missing file does.
  std::filesystem::create_directory(empty / kFoundriesFileName);  // not a file
  EXPECT_TRUE(LoadFoundryRows(empty.str()).empty());
}

}  // namespace
}  // namespace zor
