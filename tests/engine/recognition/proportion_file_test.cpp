#include "engine/recognition/proportion_file.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/errors.h"
#include "support/sandbox.h"

namespace zor {
namespace {

TFontProportions Sample(int seed) {
  TFontProportions p;
  p.capHeight = std::int16_t(300 + seed);
  for (int c = 0; c < kCharCount; ++c)
    p.glyphs[std::size_t(c)] = {std::int16_t(40 + c + seed), std::int16_t(-20 + c), std::int16_t(400 + 3 * c - seed)};
  p.glyphs[5] = {};  // a character without a glyph
  return p;
}

TEST(ProportionFile, RecordsEncodeAndDecodeLittleEndian) {
  const TFontProportions p = Sample(7);
  std::uint8_t bytes[kProportionRecordSize];
  EncodeProportions(p, bytes);
  EXPECT_EQ(bytes[0], 307 & 0xFF);
  EXPECT_EQ(bytes[1], 307 >> 8);
  // Character 1's top, -19, as a little-endian 16-bit integer.
  EXPECT_EQ(bytes[2 + 6 + 2], 0xED);
  EXPECT_EQ(bytes[2 + 6 + 3], 0xFF);
  EXPECT_EQ(DecodeProportions(bytes), p);
}

TEST(ProportionFile, WrittenRecordsAreReadBackAndGapsAreUnknown) {
  test::Sandbox box;
  TDatabase db(box.str());
  {
    const TProportionReader none(db);
    EXPECT_FALSE(none.HasFile());
    EXPECT_FALSE(none.Read(0));
  }
  WriteFontProportions(db, 0, Sample(0));
  WriteFontProportions(db, 3, Sample(3));
  const std::string bytes = box.readFile(kProportionFileName);
  ASSERT_EQ(bytes.size(), std::size_t(kProportionHeaderSize + 4 * kProportionRecordSize));
  EXPECT_EQ(bytes.substr(0, 8), std::string("ZORPROP\0", 8));
  EXPECT_EQ(bytes.substr(8, 8), std::string("\x01\x00\x76\x01\x3e\x00\x00\x00", 8));  // 1, 374, 62, 0

  const TProportionReader reader(db);
  ASSERT_TRUE(reader.HasFile());
  EXPECT_EQ(reader.Read(0), Sample(0));
  EXPECT_FALSE(reader.Read(1));  // the gap
  EXPECT_FALSE(reader.Read(2));
  EXPECT_EQ(reader.Read(3), Sample(3));
  EXPECT_FALSE(reader.Read(4));  // past the end
  EXPECT_FALSE(reader.Read(-1));

  // Rewriting a font changes its record alone.
  WriteFontProportions(db, 0, Sample(9));
  const TProportionReader again(db);
  EXPECT_EQ(again.Read(0), Sample(9));
  EXPECT_EQ(again.Read(3), Sample(3));
}

TEST(ProportionFile, FoundWhateverItsCase) {
  test::Sandbox box;
  TDatabase db(box.str());
  WriteFontProportions(db, 1, Sample(1));
  std::filesystem::rename(box / kProportionFileName, box / "proport.dat");
  EXPECT_EQ(TProportionReader(db).Read(1), Sample(1));
  WriteFontProportions(db, 0, Sample(0));  // into the same file
  EXPECT_FALSE(std::filesystem::exists(box / kProportionFileName));
  EXPECT_EQ(TProportionReader(db).Read(0), Sample(0));
}

// A file of another layout is never read as proportions, nor overwritten.
TEST(ProportionFile, ForeignOrDamagedFilesAreNotProportions) {
  test::Sandbox box;
  TDatabase db(box.str());
  const std::string foreign = "something else entirely, longer than a header";
  box.writeFile(kProportionFileName, foreign);
  EXPECT_FALSE(TProportionReader(db).HasFile());
  EXPECT_THROW(WriteFontProportions(db, 0, Sample(0)), ZorError);
  EXPECT_EQ(box.readFile(kProportionFileName), foreign);
  // A header cut short (an interrupted first write) is begun anew.
  box.writeFile(kProportionFileName, "ZORP");
  EXPECT_FALSE(TProportionReader(db).HasFile());
  WriteFontProportions(db, 0, Sample(0));
  EXPECT_EQ(TProportionReader(db).Read(0), Sample(0));
  // A record cut short is unknown.
  WriteFontProportions(db, 1, Sample(1));
  std::filesystem::resize_file(box / kProportionFileName, kProportionHeaderSize + 2 * kProportionRecordSize - 1);
  EXPECT_EQ(TProportionReader(db).Read(0), Sample(0));
  EXPECT_FALSE(TProportionReader(db).Read(1));
  // Negative font numbers are refused.
  EXPECT_THROW(WriteFontProportions(db, -1, Sample(0)), ZorError);
}

}  // namespace
}  // namespace zor
