/*
 * Checks how 256-byte pattern records are decoded, found on disk and written. Helpers build
 * records byte by byte in the two stored forms: counts, with a black and a white number per cell,
 * and values, with one float per cell. The tests put such records into sandbox files, or let
 * WritePatternRecord store them, and read them back through PatternFile, PatternFileReader and
 * TDatabase. A cell value of -1 means no data: gaps, empty cells and out-of-range features decode
 * to it.
 */
#include "engine/database/pattern_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/database/database.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Records built byte by byte, little-endian, as the files store them.
std::string CountsRecord(std::int16_t black, std::int16_t white) {
  std::string r;
  for (int i = 0; i < 64; ++i) {
    // The cast to unsigned keeps the two's complement bits, so negative counts shift without sign
    // extension: -5 becomes 0xFFFB, stored as FB FF.
    const auto b = static_cast<std::uint16_t>(black), w = static_cast<std::uint16_t>(white);
    r += static_cast<char>(b & 0xFF);
    r += static_cast<char>(b >> 8);
    r += static_cast<char>(w & 0xFF);
    r += static_cast<char>(w >> 8);
  }
  return r;
}

std::string ValuesRecord(float first, float rest) {
  std::string r;
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(i == 0 ? first : rest);
    for (int b = 0; b < 4; ++b) r += static_cast<char>((bits >> (8 * b)) & 0xFF);
  }
  return r;
}

PatternRecord ToRecord(const std::string& s) {
  PatternRecord r{};
  // Copies a full record, so s must hold at least 256 bytes.
  std::memcpy(r.data(), s.data(), r.size());
  return r;
}

// ---- Record decoding -------------------------------------------------------

struct CountsCase {
  std::int16_t black, white;
  float value;
};

class CountsDecodeTest : public ::testing::TestWithParam<CountsCase> {};

TEST_P(CountsDecodeTest, ValueIsBlackOverSixteenBitSum) {
  const auto& c = GetParam();
  const std::string rec = CountsRecord(c.black, c.white);
  const TFeatureVector v = DecodePatternRecord(reinterpret_cast<const std::uint8_t*>(rec.data()), PatternForm::Counts);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(v[i], c.value) << "cell " << i;
}

// A zero sum must give -1 instead of a division: {0, 0} and {-5, 5} both reach that case. {0,
// 4096} gives 0, an all-white cell, which stays distinct from -1. In the wrapping case the sum is
// 40000 - 65536 = -25536 and the result about -0.783.
INSTANTIATE_TEST_SUITE_P(Cells, CountsDecodeTest,
                         ::testing::Values(CountsCase{0, 0, -1.0f}, CountsCase{3, 1, 0.75f},
                                           CountsCase{1024, 3072, 0.25f}, CountsCase{4096, 0, 1.0f},
                                           CountsCase{0, 4096, 0.0f},
                                           // The sum wraps in 16 bits: 40000 is -25536.
                                           CountsCase{20000, 20000, 20000.0f / -25536.0f},
                                           CountsCase{-5, 5, -1.0f}));

TEST(ValuesDecode, BitsTakenAsTheyStand) {
  const std::string rec = ValuesRecord(0.1f, -0.5f);
  const TFeatureVector v = DecodePatternRecord(reinterpret_cast<const std::uint8_t*>(rec.data()), PatternForm::Values);
  EXPECT_EQ(v[0], 0.1f);
  for (int i = 1; i < 64; ++i) EXPECT_EQ(v[i], -0.5f);
}

// The bytes of a gap depend on the form: zero counts decode to -1 through the zero sum, while zero
// bytes taken as floats would read as 0, so the values form stores -1 itself.
TEST(GapRecord, EveryCellMinusOneInBothForms) {
  for (const PatternForm form : {PatternForm::Counts, PatternForm::Values}) {
    const PatternRecord gap = GapPatternRecord(form);
    const TFeatureVector v = DecodePatternRecord(gap.data(), form);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(v[i], -1.0f);
  }
}

// ---- Mapping a file ------------------------------------------------------------

struct OpenCase {
  const char* what;
  std::size_t bytes;  // SIZE_MAX: no file
  // Kept apart from the record count because an empty file is open and has no records.
  bool open;
  std::size_t records;
};

class PatternFileOpenTest : public ::testing::TestWithParam<OpenCase> {};

// Record n is given black n and white 1, so it decodes to n / (n + 1), for example 2 / 3 for
// record 2. The value identifies the record, so a wrong offset is noticed as well as a wrong
// count.
TEST_P(PatternFileOpenTest, CountsWholeRecords) {
  const auto& c = GetParam();
  test::Sandbox box;
  if (c.bytes != SIZE_MAX) {
    // Grows past the wanted size in whole records and is then cut: for 785 bytes it builds 1024
    // and keeps three records and 17 bytes.
    std::string content;
    while (content.size() < c.bytes) content += CountsRecord(static_cast<std::int16_t>(content.size() / 256), 1);
    box.writeFile("c0", content.substr(0, c.bytes));
  }
  const PatternFile f = PatternFile::Open((box / "c0").string(), PatternForm::Counts);
  EXPECT_EQ(f.isOpen(), c.open) << c.what;
  EXPECT_EQ(f.recordCount(), c.records) << c.what;
  for (std::size_t n = 0; n < f.recordCount(); ++n)
    EXPECT_EQ(f.features(n)[63], static_cast<float>(n) / static_cast<float>(n + 1)) << c.what << " record " << n;

  // The search's reader sees the same whole records, from any first record,
  // and nothing past them.
  const PatternFileReader reader((box / "c0").string(), PatternForm::Counts);
  EXPECT_EQ(reader.isOpen(), c.open) << c.what;
  ASSERT_EQ(reader.recordCount(), c.records) << c.what;
  std::vector<std::uint8_t> buffer((c.records + 2) * kPatternRecordSize, 0xEE);
  // Starts run to one past the end. With 3 records, first = 1 returns 2 records, and first = 3 or
  // 4 returns 0.
  for (std::size_t first = 0; first <= c.records + 1; ++first) {
    const std::size_t got = reader.readAt(buffer.data(), first, c.records + 2);
    ASSERT_EQ(got, first < c.records ? c.records - first : 0) << c.what << " from " << first;
    for (std::size_t n = 0; n < got; ++n)
      EXPECT_EQ(DecodePatternRecord(buffer.data() + n * kPatternRecordSize, PatternForm::Counts)[63],
                f.features(first + n)[63])
          << c.what << " from " << first << " record " << n;
  }
  EXPECT_EQ(reader.readAt(buffer.data(), 0, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, PatternFileOpenTest,
                         ::testing::Values(OpenCase{"missing", SIZE_MAX, false, 0}, OpenCase{"empty", 0, true, 0},
                                           OpenCase{"partial only", 255, true, 0}, OpenCase{"one", 256, true, 1},
                                           OpenCase{"three and a part", 3 * 256 + 17, true, 3}));

// Opening a folder for reading can succeed on POSIX systems, so a successful open alone does not
// prove that there is a file.
TEST(PatternFileOpenDir, FolderIsNoFile) {
  test::Sandbox box;
  fs::create_directory(box / "a3");
  const PatternFile f = PatternFile::Open((box / "a3").string(), PatternForm::Values);
  EXPECT_FALSE(f.isOpen());
  EXPECT_EQ(f.recordCount(), 0u);
  const PatternFileReader reader((box / "a3").string(), PatternForm::Values);
  EXPECT_FALSE(reader.isOpen());
  EXPECT_EQ(reader.recordCount(), 0u);
}

TEST(PatternFileCopies, MappingOutlivesTheOriginal) {
  test::Sandbox box;
  box.writeFile("c1", CountsRecord(3, 1) + CountsRecord(1, 3));
  PatternFile copy;
  {
    const PatternFile f = PatternFile::Open((box / "c1").string(), PatternForm::Counts);
    // The copy has to keep the mapping alive after f is destroyed at the end of the block.
    copy = f;
  }
  ASSERT_EQ(copy.recordCount(), 2u);
  EXPECT_EQ(copy.features(1)[0], 0.25f);
  EXPECT_EQ(copy.form(), PatternForm::Counts);
  // Out of range reads as a pattern that resembles nothing.
  EXPECT_EQ(copy.features(2)[0], -1.0f);
}

// ---- Names and choice of form --------------------------------------------------

TEST(PatternFileNameTest, FormLetterAndIndex) {
  test::Sandbox box;
  const TDatabase db(box.str());
  // Characters are numbered A-Z 0 to 25, a-z 26 to 51, and digits 52 to 61; the prefix a stands
  // for values and c for counts. So 'z' in counts form is c51 and '9' is c61. No folder exists
  // here, which shows that a name is given without a file.
  const struct {
    char letter;
    PatternForm form;
    const char* name;
  } typed[] = {{'A', PatternForm::Values, "DTA/a0"}, {'A', PatternForm::Counts, "DTA/c0"},
               {'a', PatternForm::Values, "DTA/a26"}, {'z', PatternForm::Counts, "DTA/c51"},
               {'9', PatternForm::Counts, "DTA/c61"}};
  for (const auto& c : typed) EXPECT_EQ(db.PatternFileName(c.letter, c.form), box.str() + c.name) << c.name;
  for (const PatternForm form : {PatternForm::Values, PatternForm::Counts})
    EXPECT_EQ(db.PatternFileName('#', form), "");
}

TEST(PatternFileNameTest, ExistingFilesFoundWhateverTheirCase) {
  test::Sandbox box;
  box.writeFile("dta/A5", "");
  box.writeFile("dta/c7", "");
  const TDatabase db(box.str());
  EXPECT_EQ(db.PatternFileName('F', PatternForm::Values), box.str() + "dta/A5");
  EXPECT_EQ(db.PatternFileName('H', PatternForm::Counts), box.str() + "dta/c7");
  // Missing files keep the spelling new files get.
  EXPECT_EQ(db.PatternFileName('B', PatternForm::Counts), box.str() + "dta/c1");
}

class PatternReadTest : public ::testing::Test {
 protected:
  // Must stay declared before db_, whose initialiser reads its path.
  test::Sandbox box_;
  TDatabase db_{box_.str()};
};

// The choice depends only on whether the values file exists: with a5 empty, record 0 is reported
// missing although c5 has one. Each call looks again, so removing a5 makes the next open use the
// counts file.
TEST_F(PatternReadTest, ValuesFormWinsWheneverItsFileExists) {
  box_.writeFile("DTA/a5", "");  // even empty
  box_.writeFile("DTA/c5", CountsRecord(3, 1));
  const PatternFile f = db_.OpenPatternFile(5);
  EXPECT_TRUE(f.isOpen());
  EXPECT_EQ(f.form(), PatternForm::Values);
  EXPECT_EQ(f.recordCount(), 0u);
  EXPECT_FALSE(db_.ReadPattern(0, 5).has_value());
  EXPECT_EQ(db_.PatternFileToRead(5).path, box_.str() + "DTA/a5");
  EXPECT_EQ(db_.PatternFileToRead(5).form, PatternForm::Values);

  fs::remove(box_ / "DTA/a5");
  const PatternFile c = db_.OpenPatternFile(5);
  EXPECT_EQ(c.form(), PatternForm::Counts);
  EXPECT_EQ(db_.PatternFileToRead(5).path, box_.str() + "DTA/c5");
  EXPECT_EQ(db_.PatternFileToRead(5).form, PatternForm::Counts);
  EXPECT_EQ(db_.PatternFileToRead(62).path, "");
  ASSERT_EQ(c.recordCount(), 1u);
  EXPECT_EQ(c.features(0)[10], 0.75f);
  EXPECT_EQ((*db_.ReadPattern(0, 5))[10], 0.75f);
}

TEST_F(PatternReadTest, ValuesFileInOtherCaseIsStillTheValuesFile) {
  box_.writeFile("Dta/A61", ValuesRecord(0.5f, 0.25f));
  box_.writeFile("Dta/c61", CountsRecord(1, 1));
  const PatternFile f = db_.OpenPatternFile(61);
  EXPECT_EQ(f.form(), PatternForm::Values);
  EXPECT_EQ(f.features(0)[0], 0.5f);
  // Cell 1 tells the two files apart: c61 decodes to 1 / (1 + 1) = 0.5 in every cell, the same as
  // cell 0 of A61.
  EXPECT_EQ((*db_.ReadPattern(0, 61))[1], 0.25f);
}

TEST_F(PatternReadTest, MissingFilesAndRecordsAreReportedNotInvented) {
  const PatternFile none = db_.OpenPatternFile(3);
  EXPECT_FALSE(none.isOpen());
  EXPECT_EQ(none.recordCount(), 0u);
  EXPECT_FALSE(db_.ReadPattern(0, 3).has_value());
  EXPECT_FALSE(db_.OpenPatternFile(-1).isOpen());
  EXPECT_FALSE(db_.OpenPatternFile(62).isOpen());

  // 356 bytes: record 0 is whole, record 1 has only 100 of its 256 bytes and must not be returned.
  box_.writeFile("DTA/c3", CountsRecord(1, 0) + CountsRecord(0, 1).substr(0, 100));
  EXPECT_TRUE(db_.ReadPattern(0, 3).has_value());
  EXPECT_FALSE(db_.ReadPattern(1, 3).has_value());  // partial
  EXPECT_FALSE(db_.ReadPattern(2, 3).has_value());
  EXPECT_FALSE(db_.ReadPattern(-1, 3).has_value());
  EXPECT_FALSE(db_.ReadPattern(0, 62).has_value());
}

// ---- Writing records -------------------------------------------------------------

TEST_F(PatternReadTest, WriteBeyondEndFillsGapWithRecordsThatNeverMatch) {
  fs::create_directory(box_ / "DTA");
  const std::string rec = CountsRecord(3, 1);
  // Record 3 starts at byte 768, so the three records before it have to be filled in. Zero bytes
  // are right for counts, because black and white of 0 decode to -1.
  ASSERT_TRUE(db_.WritePatternRecord(ToRecord(rec), 3, 'C', PatternForm::Counts));
  const std::string file = box_.readFile("DTA/c2");
  ASSERT_EQ(file.size(), 4u * 256);
  EXPECT_EQ(file.substr(0, 3 * 256), std::string(3 * 256, '\0'));
  EXPECT_EQ(file.substr(3 * 256), rec);
  for (int n = 0; n < 3; ++n) EXPECT_EQ((*db_.ReadPattern(n, 2))[0], -1.0f);
  EXPECT_EQ((*db_.ReadPattern(3, 2))[0], 0.75f);

  // Overwriting in place keeps the size and the neighbours.
  const std::string other = CountsRecord(1, 3);
  ASSERT_TRUE(db_.WritePatternRecord(ToRecord(other), 1, 'C', PatternForm::Counts));
  const std::string again = box_.readFile("DTA/c2");
  EXPECT_EQ(again.size(), 4u * 256);
  EXPECT_EQ(again.substr(256, 256), other);
  EXPECT_EQ(again.substr(3 * 256), rec);
}

TEST_F(PatternReadTest, ValuesFormGapIsMinusOneFloats) {
  const std::string rec = ValuesRecord(0.5f, 0.5f);
  // x is character 26 + 23 = 49. Zero bytes would not do as a gap here, since they decode to 0;
  // records 0 and 1 must hold -1 floats. The DTA folder is made by the write itself.
  ASSERT_TRUE(db_.WritePatternRecord(ToRecord(rec), 2, 'x', PatternForm::Values));
  EXPECT_TRUE(fs::exists(box_ / "DTA/a49"));
  EXPECT_EQ(db_.OpenPatternFile(49).recordCount(), 3u);
  for (int i = 0; i < 64; ++i) ASSERT_EQ((*db_.ReadPattern(1, 49))[i], -1.0f);
  EXPECT_EQ((*db_.ReadPattern(2, 49))[63], 0.5f);
}

TEST_F(PatternReadTest, PartialTrailingRecordBecomesGap) {
  // The 100 stray bytes would become part of record 1 once the file grows to three records, so the
  // write must replace them with a full zero gap.
  box_.writeFile("DTA/c0", CountsRecord(1, 1) + std::string(100, '\x7F'));
  ASSERT_TRUE(db_.WritePatternRecord(ToRecord(CountsRecord(4096, 0)), 2, 'A', PatternForm::Counts));
  const std::string file = box_.readFile("DTA/c0");
  ASSERT_EQ(file.size(), 3u * 256);
  EXPECT_EQ(file.substr(256, 256), std::string(256, '\0'));
  EXPECT_EQ((*db_.ReadPattern(0, 0))[5], 0.5f);
  EXPECT_EQ((*db_.ReadPattern(2, 0))[5], 1.0f);
}

// B in counts form is c1; the record must go into the existing dta/C1 and not into a second file
// under a new DTA folder.
TEST_F(PatternReadTest, WriteIntoExistingFileOfOtherCase) {
  box_.writeFile("dta/C1", "");
  ASSERT_TRUE(db_.WritePatternRecord(ToRecord(CountsRecord(2, 2)), 0, 'B', PatternForm::Counts));
  EXPECT_EQ(box_.readFile("dta/C1").size(), 256u);
  EXPECT_FALSE(fs::exists(box_ / "DTA"));
}

TEST(PatternWriteFailure, RefusedWritesReportFalseAndLeaveNothing) {
  test::Sandbox box;
  TDatabase db(box.str());
  const PatternRecord rec = ToRecord(CountsRecord(1, 1));
  EXPECT_FALSE(db.WritePatternRecord(rec, 0, '#', PatternForm::Counts));
  EXPECT_FALSE(db.WritePatternRecord(rec, -1, 'A', PatternForm::Counts));
  // Refused arguments must leave no trace, not even a DTA folder; a missing database directory is
  // not created either.
  EXPECT_TRUE(fs::is_empty(box.path()));
  TDatabase nowhere((box / "missing").string());
  EXPECT_FALSE(nowhere.WritePatternRecord(rec, 0, 'A', PatternForm::Counts));
  EXPECT_FALSE(fs::exists(box / "missing"));
}

}  // namespace
}  // namespace zor
