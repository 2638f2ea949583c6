// A database that cannot answer is reported, not taken as an empty answer.
#include "engine/database/database_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "engine/core/errors.h"
#include "engine/database/database.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Encodes one record in the values form with the same value in every cell. Both forms encode to a
// PatternRecord, so a file's size cannot tell them apart and the check has to look at the cells.
std::string ValuesRecord(float value) {
  TFeatureVector v;
  v.fill(value);
  const PatternRecord r = EncodeFeatures(v);
  return std::string(r.begin(), r.end());
}
// Encodes one record in the counts form, with the same pair of black and white counts in every
// cell.
std::string CountsRecord(std::int16_t black, std::int16_t white) {
  TFeatureCounts c;
  c.fill({black, white});
  const PatternRecord r = EncodeCounts(c);
  return std::string(r.begin(), r.end());
}

// Turns a thrown ZorError into its text so that a test can compare it. If nothing is thrown, the
// marker text comes back and shows in the failed comparison. An exception of another type passes
// through and fails the test.
std::string ThrownBy(const std::function<void()>& f) {
  try {
    f();
  } catch (const ZorError& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

TEST(RequireCatalogueTest, MissingOrNoFileIsAnErrorEmptyIsCounted) {
  test::Sandbox box;
  const TDatabase db(box.str());
  EXPECT_NE(ThrownBy([&] { RequireCatalogue(db); }).find(box.str() + "FONTLIST.IDX"), std::string::npos);
  // The message gives the system's own reason for the missing file besides its full path.
  EXPECT_NE(ThrownBy([&] { RequireCatalogue(db); }).find(std::strerror(ENOENT)), std::string::npos);
  fs::create_directory(box / "FONTLIST.IDX");
  EXPECT_NE(ThrownBy([&] { RequireCatalogue(db); }).find("FONTLIST.IDX is a folder"), std::string::npos);
  fs::remove(box / "FONTLIST.IDX");

  // With the folder gone, only a lower-case name is present. The catalogue has to be found under
  // it, and the messages below must give the name as it stands on disk.
  box.writeFile("fontlist.idx", "");
  EXPECT_EQ(RequireCatalogue(db), 0);
  // RequireCatalogue accepts a catalogue of no fonts and returns 0, while RequireFonts refuses it
  // with the text that EmptyCatalogueMessage returns.
  EXPECT_EQ(ThrownBy([&] { RequireFonts(db); }), "The catalogue " + box.str() + "fontlist.idx holds no fonts");
  EXPECT_EQ(EmptyCatalogueMessage(db), "The catalogue " + box.str() + "fontlist.idx holds no fonts");
  // 127 bytes are two whole records and a tail of 7, which is not counted.
  box.writeFile("fontlist.idx", std::string(2 * 60 + 7, ' '));
  EXPECT_EQ(RequireCatalogue(db), 2);
  EXPECT_EQ(RequireFonts(db), 2);
}

// One state of a pattern file on disk and the report expected for it. make receives an empty
// sandbox and writes whatever the case needs.
struct PatternCase {
  const char* name;
  std::function<void(const test::Sandbox&)> make;  // files for character 'e' (index 30)
  PatternFileState state;
  PatternForm form;
  const char* mentions;  // in PatternFileMessage
};

// The form follows the file name, DTA/a30 for values and DTA/c30 for counts, whatever the bytes
// are. The WrongForm cases put bytes under a name they do not fit. With neither file present, the
// report is about DTA/c30.
const PatternCase kPatternCases[] = {
    {"counts", [](const test::Sandbox& b) { b.writeFile("DTA/c30", CountsRecord(3, 1) + CountsRecord(0, 0)); },
     PatternFileState::Usable, PatternForm::Counts, ""},
    {"values", [](const test::Sandbox& b) {
       // The records cover the edges of what a values cell may hold: 0, 1, a fraction between
       // them, and -1, which is allowed although it lies outside [0, 1].
       b.writeFile("DTA/a30", ValuesRecord(0.25f) + ValuesRecord(-1.0f) + ValuesRecord(0.0f) + ValuesRecord(1.0f));
     }, PatternFileState::Usable, PatternForm::Values, ""},
    {"missing", [](const test::Sandbox&) {}, PatternFileState::Missing, PatternForm::Counts,
     "no patterns for 'e' in this database"},
    {"missing folder", [](const test::Sandbox& b) { b.writeFile("other", ""); }, PatternFileState::Missing,
     PatternForm::Counts, "DTA/c30 is missing"},
    {"empty", [](const test::Sandbox& b) { b.writeFile("DTA/c30", ""); }, PatternFileState::Empty,
     PatternForm::Counts, "no patterns for 'e'"},
    {"partial record only", [](const test::Sandbox& b) { b.writeFile("DTA/c30", CountsRecord(1, 1).substr(0, 255)); },
     PatternFileState::Empty, PatternForm::Counts, "holds no records"},
    {"empty values beside counts", [](const test::Sandbox& b) {
       // The values file is chosen even when it is empty and a good counts file stands beside it.
       // The check does not fall back to the other form.
       b.writeFile("DTA/a30", "");
       b.writeFile("DTA/c30", CountsRecord(1, 1));
     }, PatternFileState::Empty, PatternForm::Values, "DTA/a30"},
    // A counts-form file under the values name: its size fits, its cells
    // read as tiny or huge floats.
    {"counts renamed to values", [](const test::Sandbox& b) { b.writeFile("DTA/a30", CountsRecord(3, 37)); },
     PatternFileState::WrongForm, PatternForm::Values, "not in the values form"},
    {"counts of many points renamed", [](const test::Sandbox& b) { b.writeFile("DTA/a30", CountsRecord(20, 300)); },
     PatternFileState::WrongForm, PatternForm::Values, "not a fraction in [0, 1] or -1"},
    {"values above one", [](const test::Sandbox& b) { b.writeFile("DTA/a30", ValuesRecord(0.5f) + ValuesRecord(1.5f)); },
     PatternFileState::WrongForm, PatternForm::Values, "record 1, cell 0 holds 1.5"},
    {"values not a number", [](const test::Sandbox& b) { b.writeFile("DTA/a30", ValuesRecord(std::nanf(""))); },
     PatternFileState::WrongForm, PatternForm::Values, "nan"},
    {"values renamed to counts", [](const test::Sandbox& b) { b.writeFile("DTA/c30", ValuesRecord(-1.0f)); },
     PatternFileState::WrongForm, PatternForm::Counts, "not in the counts form"},
    {"folder of the file name", [](const test::Sandbox& b) { fs::create_directories(b / "DTA/c30"); },
     PatternFileState::NotRegular, PatternForm::Counts, "DTA/c30 is a folder"},
};

// GoogleTest finds this by argument-dependent lookup. Without it, a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class PatternFileCheckTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternFileCheckTest, StateFormAndMessage) {
  const PatternCase& c = GetParam();
  test::Sandbox box;
  c.make(box);
  const TDatabase db(box.str());
  const PatternFileReport r = CheckPatternFile(db, CharIndex('e'));
  EXPECT_EQ(r.state, c.state);
  EXPECT_EQ(r.form, c.form);
  // The check must look at the same file that a reader would open, or its verdict would be about
  // the wrong one.
  EXPECT_EQ(r.path, db.PatternFileToRead(CharIndex('e')).path);
  const std::string message = PatternFileMessage(r);
  // A usable file has an empty message, so callers can only expect text for the other states.
  if (c.state == PatternFileState::Usable) {
    EXPECT_EQ(message, "");
    EXPECT_GT(r.records, 0u);
  } else {
    EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
    EXPECT_NE(message.find("DTA/"), std::string::npos) << message;
  }
  // Only a wrong form or a file that is not regular stops the work with an exception. A missing or
  // empty file costs one character its patterns and yields a single warning.
  const bool refused = c.state == PatternFileState::WrongForm || c.state == PatternFileState::NotRegular;
  EXPECT_EQ(IsRefused(r), refused);
  if (refused) {
    EXPECT_EQ(ThrownBy([&] { RequireUsablePatternFiles(db, {CharIndex('e')}); }), message);
  } else {
    const auto warnings = RequireUsablePatternFiles(db, {CharIndex('e')});
    EXPECT_EQ(warnings.size(), c.state == PatternFileState::Usable ? 0u : 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, PatternFileCheckTest, ::testing::ValuesIn(kPatternCases), [](const auto& info) {
  std::string n = info.param.name;
  // GoogleTest does not allow blanks in the names of parameterised tests, so "missing folder"
  // becomes "missing_folder".
  for (char& ch : n)
    if (ch == ' ') ch = '_';
  return n;
});

TEST(PatternFileCheck, OnlyTheFirstRecordsAreRead) {
  test::Sandbox box;
  std::string file;
  for (std::size_t i = 0; i < kFormCheckRecords; ++i) file += ValuesRecord(0.5f);
  box.writeFile("DTA/a0", file + ValuesRecord(7.0f));  // damage past the checked records
  const PatternFileReport r = CheckPatternFile(TDatabase(box.str()), 0);
  EXPECT_EQ(r.state, PatternFileState::Usable);
  // The count covers the whole file, including the record that the form check did not reach.
  EXPECT_EQ(r.records, kFormCheckRecords + 1);
}

TEST(PatternFileCheck, UnreadableFileIsAWarning) {
  // Permission bits do not keep root from reading, so the state expected below could not arise.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  test::Sandbox box;
  box.writeFile("DTA/c0", CountsRecord(1, 1));
  fs::permissions(box / "DTA/c0", fs::perms::none);
  const PatternFileReport r = CheckPatternFile(TDatabase(box.str()), 0);
  EXPECT_EQ(r.state, PatternFileState::Unreadable);
  EXPECT_NE(PatternFileMessage(r).find("no patterns for 'A'"), std::string::npos);
}

TEST(PatternFileCheck, WarningsInTheOrderOfTheCharacters) {
  test::Sandbox box;
  box.writeFile("DTA/c0", CountsRecord(1, 1));
  box.writeFile("DTA/c1", "");
  // Character 0 has a usable file and gives no warning. Character 2 has no file and character 1 an
  // empty one, so the two warnings must come as 'C', then 'B', in the order asked for.
  const std::vector<std::string> warnings = RequireUsablePatternFiles(TDatabase(box.str()), {2, 0, 1});
  ASSERT_EQ(warnings.size(), 2u);
  // rfind with position 0 tests whether the text starts with the prefix.
  EXPECT_EQ(warnings[0].rfind("no patterns for 'C' in this database (", 0), 0u) << warnings[0];
  EXPECT_EQ(warnings[1].rfind("no patterns for 'B' in this database (", 0), 0u) << warnings[1];
}

}  // namespace
}  // namespace zor
