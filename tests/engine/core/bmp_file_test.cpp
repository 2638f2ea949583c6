/*
 * Checks the one-bit BMP encoder and decoder, first in memory and then through files. Pictures
 * drawn by Pattern or pixel by pixel go through EncodeMonoBmp and are then either inspected byte
 * by byte with U16 and U32 or decoded and compared with the original. Variants and damaged inputs
 * are made by patching an encoded string at fixed header offsets, so those tests depend on the
 * layout that the first test pins down. The last test goes through WriteMonoBmp and ReadMonoBmp,
 * whose errors must name the file.
 */
#include "engine/core/bmp_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/errors.h"
#include "support/sandbox.h"

namespace zor {
namespace {

std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  // Starts at the highest address because the low byte is stored first: 3E 00 00 00 gives 62. The
  // cast to uint8_t keeps a char above 0x7F from being sign-extended over the other bits.
  for (int i = 3; i >= 0; --i) v = v << 8 | std::uint8_t(b[at + std::size_t(i)]);
  return v;
}
std::uint32_t U16(const std::string& b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}

// A pattern that differs in every row and column phase.
MonoBitmap Pattern(int w, int h) {
  MonoBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x * 7 + y * 3) % 5 == 0 || x == y) b.setPixel(x, y, true);
  return b;
}

TEST(BmpFileTest, WritesTheOneBitLayout) {
  MonoBitmap b(10, 3);
  b.setPixel(0, 0, true);  // top-left: last row in the file, first bit
  b.setPixel(9, 2, true);  // bottom-right: first row in the file
  const std::string f = EncodeMonoBmp(b);
  const std::size_t rowBytes = 4;  // 10 bits padded to 32
  ASSERT_EQ(f.size(), 62 + 3 * rowBytes);
  EXPECT_EQ(f.substr(0, 2), "BM");
  EXPECT_EQ(U32(f, 2), f.size());
  EXPECT_EQ(U32(f, 10), 62u);
  EXPECT_EQ(U32(f, 14), 40u);
  EXPECT_EQ(U32(f, 18), 10u);
  EXPECT_EQ(U32(f, 22), 3u);  // positive: bottom-up
  EXPECT_EQ(U16(f, 26), 1u);
  EXPECT_EQ(U16(f, 28), 1u);
  EXPECT_EQ(U32(f, 30), 0u);
  EXPECT_EQ(U32(f, 34), 3 * rowBytes);
  // The length 8 is passed because the literal starts with NUL bytes, which would otherwise end
  // the string at once.
  EXPECT_EQ(f.substr(54, 8), std::string("\0\0\0\0\xFF\xFF\xFF\0", 8));  // black, white
  // fileRow counts from the bottom of the picture, so image row y is file row 2 - y here. The
  // pixels start at 62, after 14 + 40 bytes of headers and 8 of palette.
  const auto byte = [&](int fileRow, int i) { return std::uint8_t(f[62 + std::size_t(fileRow) * rowBytes + std::size_t(i)]); };
  // 0 bits are black; the leftmost pixel is the top bit.
  EXPECT_EQ(byte(2, 0), 0x7F);          // image row 0: pixel 0 black
  // Ten pixels use only the top two bits of the second byte; the mask leaves its other six bits
  // unchecked.
  EXPECT_EQ(byte(2, 1) & 0xC0, 0xC0);   // pixels 8, 9 white
  EXPECT_EQ(byte(0, 1) & 0xC0, 0x80);   // image row 2: pixel 9 black
  EXPECT_EQ(byte(1, 0), 0xFF);          // image row 1: all white
  EXPECT_EQ(byte(1, 2), 0x00);          // row padding bytes
  EXPECT_EQ(byte(1, 3), 0x00);
}

TEST(BmpFileTest, RoundTripsEveryWidthPhase) {
  for (int w : {1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 100, 129}) {
    for (int h : {1, 2, 5}) {
      const MonoBitmap b = Pattern(w, h);
      const std::string f = EncodeMonoBmp(b);
      // The integer division rounds each row up to whole 32-bit units: width 33 gives 64 / 32 * 4
      // = 8 bytes, so 33x5 makes 62 + 40 = 102.
      EXPECT_EQ(f.size(), 62u + std::size_t((w + 31) / 32 * 4 * h)) << w << "x" << h;
      EXPECT_EQ(DecodeMonoBmp(f), b) << w << "x" << h;
    }
  }
}

TEST(BmpFileTest, ReadsOtherWritersVariants) {
  const MonoBitmap b = Pattern(21, 6);
  const std::string bottomUp = EncodeMonoBmp(b);
  const std::size_t rowBytes = 4;

  // Top-down rows (negative height).
  std::string topDown = bottomUp;
  const std::int32_t neg = -6;
  // Stores -6 in two's complement, low byte first: FA FF FF FF.
  for (int i = 0; i < 4; ++i) topDown[22 + std::size_t(i)] = char((std::uint32_t(neg) >> (8 * i)) & 0xFF);
  // The rows must be reversed along with the sign, or the picture would decode upside down: file
  // row 0 takes the old row 5, the top of the image.
  for (int r = 0; r < 6; ++r)
    topDown.replace(62 + std::size_t(r) * rowBytes, rowBytes, bottomUp, 62 + std::size_t(5 - r) * rowBytes, rowBytes);
  EXPECT_EQ(DecodeMonoBmp(topDown), b);

  // Palette the other way round: 1 bits are black.
  std::string swapped = bottomUp;
  swapped.replace(54, 8, std::string("\xFF\xFF\xFF\0\0\0\0\0", 8));
  // This flips the padding byte at the end of each row to 0xFF as well, so the comparison also
  // covers padding that is not zero.
  for (std::size_t i = 62; i < swapped.size(); ++i) swapped[i] = char(~swapped[i]);
  EXPECT_EQ(DecodeMonoBmp(swapped), b);

  // A palette without black has no ink; a dark grey is not black either.
  std::string grey = bottomUp;
  // Entry 0 becomes blue 1, green 0, red 0. With white as the other entry, neither is exactly
  // black.
  grey[54] = 1;
  EXPECT_FALSE(DecodeMonoBmp(grey).hasInk());

  // The old 12-byte header with a 3-byte palette.
  std::string core = "BM" + std::string(12, '\0');
  std::string header(12, '\0');
  header[0] = 12;
  header[4] = 21;
  header[6] = 6;
  header[8] = 1;
  header[10] = 1;
  core += header + std::string("\0\0\0\xFF\xFF\xFF", 6) + bottomUp.substr(62);
  // The pixels follow 14 bytes of file header, 12 of core header and 6 of palette, so they start
  // at 32.
  core[10] = char(14 + 12 + 6);
  EXPECT_EQ(DecodeMonoBmp(core), b);
}

TEST(BmpFileTest, DamagedFilesAreRefusedWithAClearError) {
  const std::string good = EncodeMonoBmp(Pattern(40, 20));
  // Each helper patches a fresh copy of the good file, so a case carries just one fault.
  auto with32 = [&](std::size_t at, std::uint32_t v) {
    std::string f = good;
    for (int i = 0; i < 4; ++i) f[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
    return f;
  };
  auto with16 = [&](std::size_t at, std::uint16_t v) {
    std::string f = good;
    f[at] = char(v & 0xFF);
    f[at + 1] = char(v >> 8);
    return f;
  };
  struct Case {
    const char* label;
    std::string bytes;
  };
  // Some values aim at 32-bit arithmetic. 0x80000000 has no positive counterpart as an int, and a
  // pixel offset of 0xFFFFFFF0 plus the 160 pixel bytes would wrap to 144, which lies inside the
  // 222-byte file.
  const Case cases[] = {
      {"empty", ""},
      {"not BM", "XY" + good.substr(2)},
      {"cut in the header", good.substr(0, 30)},
      {"cut in the pixels", good.substr(0, good.size() - 1)},
      {"huge height, small file", with32(22, 0x7FFFFFFF)},
      {"huge width, small file", with32(18, 1000000)},
      {"most negative height", with32(22, 0x80000000u)},
      {"zero width", with32(18, 0)},
      {"zero height", with32(22, 0)},
      {"8 bits per pixel", with16(28, 8)},
      {"compressed", with32(30, 1)},
      {"unknown header size", with32(14, 20)},
      {"header beyond the file", with32(14, 0xFFFFFFF0u)},
      {"pixels beyond the file", with32(10, 0xFFFFFFF0u)},
      {"pixels inside the header", with32(10, 20)},
  };
  for (const Case& c : cases) {
    try {
      DecodeMonoBmp(c.bytes, "sample.bmp");
      ADD_FAILURE() << c.label << ": accepted";
    } catch (const ZorError& e) {
      EXPECT_NE(std::string(e.what()).find("sample.bmp"), std::string::npos) << c.label;
    }
  }
}

TEST(BmpFileTest, AnyHeaderByteValueDecodesOrIsRefused) {
  const std::string good = EncodeMonoBmp(Pattern(33, 9));
  for (std::size_t at = 0; at < 62; ++at)
    for (int v : {0x00, 0x01, 0x02, 0x0C, 0x28, 0x7F, 0x80, 0xFF}) {
      std::string f = good;
      f[at] = char(v);
      // The cuts are the whole 134 bytes, the headers plus a single 8-byte row, and the point just
      // after the changed byte.
      for (std::size_t cut : {f.size(), std::size_t(70), at + 1}) {
        try {
          const MonoBitmap b = DecodeMonoBmp(std::string_view(f).substr(0, cut));
          // A changed header may describe another valid picture, so the content is not compared;
          // an accepted file just has to give a bitmap with pixels. An exception of another type
          // would fail the test.
          EXPECT_FALSE(b.empty());
        } catch (const ZorError&) {
        }
      }
    }
}

TEST(BmpFileTest, FilesAreWrittenWholeAndErrorsNameTheFile) {
  test::Sandbox box;
  const MonoBitmap b = Pattern(75, 40);
  WriteMonoBmp(box / "a.bmp", b);
  EXPECT_EQ(ReadMonoBmp(box / "a.bmp"), b);
  WriteMonoBmp(box / "a.bmp", Pattern(3, 3));  // replaced, no temporary left behind
  EXPECT_EQ(ReadMonoBmp(box / "a.bmp"), Pattern(3, 3));
  // The default-constructed end iterator makes this a count of the folder's entries, so a leftover
  // temporary file would raise it to 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(box.path()), {}), 1);

  // Parent folders are not created on the way; a missing one is an error.
  EXPECT_THROW(WriteMonoBmp(box / "missing/dir/a.bmp", b), ZorError);
  // The message tells why the write failed.
  std::filesystem::create_directory(box / "folder.bmp");
  try {
    WriteMonoBmp(box / "folder.bmp", b);
    ADD_FAILURE() << "wrote over a folder";
  } catch (const ZorError& e) {
    EXPECT_NE(std::string(e.what()).find((box / "folder.bmp").string()), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(std::strerror(EISDIR)), std::string::npos) << e.what();
  }
  std::filesystem::remove(box / "folder.bmp");
  EXPECT_THROW(WriteMonoBmp(box / "empty.bmp", MonoBitmap()), ZorError);
  EXPECT_THROW(ReadMonoBmp(box / "none.bmp"), ZorError);
  // The signature is right but the file ends after it, so the refusal comes from the decoder and
  // must still carry the file name.
  box.writeFile("bad.bmp", "BM");
  try {
    ReadMonoBmp(box / "bad.bmp");
    ADD_FAILURE() << "accepted";
  } catch (const ZorError& e) {
    EXPECT_NE(std::string(e.what()).find("bad.bmp"), std::string::npos);
  }
}

}  // namespace
}  // namespace zor
