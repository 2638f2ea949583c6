// Picture limits of the loader the command line and the windows share: a
// large bilevel page opens; forged headers and bitmaps cut short fail with a
// message naming the file before anything large is allocated.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "engine/core/bmp_file.h"
#include "engine/core/colour.h"
#include "engine/core/errors.h"
#include "engine/core/mono_bitmap.h"
#include "platform/qt/image_io.h"
#include "robustness/robust_support.h"
#include "support/child_process.h"
#include "support/sandbox.h"

namespace zor {
namespace {

void Put16(std::string& s, std::size_t at, std::uint16_t v) {
  s[at] = char(v & 0xFF);
  s[at + 1] = char(v >> 8);
}
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A Windows bitmap with a 40-byte info header and the given palette and rows.
std::string Bmp(std::int32_t width, std::int32_t height, int bpp, int colours, const std::string& pixels,
                std::uint32_t compression = 0) {
  const int entries = colours ? colours : (bpp <= 8 ? 1 << bpp : 0);
  std::string s(14 + 40 + 4 * entries, '\0');
  s[0] = 'B';
  s[1] = 'M';
  Put32(s, 2, static_cast<std::uint32_t>(s.size() + pixels.size()));
  Put32(s, 10, static_cast<std::uint32_t>(s.size()));
  Put32(s, 14, 40);
  Put32(s, 18, static_cast<std::uint32_t>(width));
  Put32(s, 22, static_cast<std::uint32_t>(height));
  Put16(s, 26, 1);
  Put16(s, 28, static_cast<std::uint16_t>(bpp));
  Put32(s, 30, compression);
  Put32(s, 46, static_cast<std::uint32_t>(colours));
  for (int i = 0; i < entries; ++i) {
    const char c = char(i * 255 / std::max(1, entries - 1));
    s[54 + 4 * i] = s[55 + 4 * i] = s[56 + 4 * i] = c;
  }
  return s + pixels;
}

std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

std::string Be32(std::uint32_t v) {
  return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

std::string PngChunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  return Be32(std::uint32_t(data.size())) + body + Be32(Crc32(body));
}

// A PNG signature and a header chunk with a correct checksum, and no image
// data; 8-bit RGB unless told (colour type 6: RGBA, 3: a palette).
std::string PngHeader(std::uint32_t width, std::uint32_t height, int depth = 8, int colourType = 2) {
  const std::string fields = {char(depth), char(colourType), '\0', '\0', '\0'};
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", Be32(width) + Be32(height) + fields);
}

// Image data of `rawBytes` zero bytes (filter 0, index or value 0),
// compressed: a few hundred kilobytes stand for a hundred megabytes.
std::string PngZeroData(std::size_t rawBytes) {
  const QByteArray packed = qCompress(QByteArray(qsizetype(rawBytes), '\0'), 9);
  return PngChunk("IDAT", packed.mid(4).toStdString());  // without qCompress's length prefix
}

// A whole 1-bit PNG whose two palette colours are no black and white, every
// pixel the first: the loader must turn it into a colour picture.
std::string PalettePng(std::uint32_t width, std::uint32_t height) {
  return PngHeader(width, height, 1, 3) + PngChunk("PLTE", "\xF0\xF0\xF0\x20\x30\x80") +
         PngZeroData(std::size_t(height) * (1 + (width + 7) / 8)) + PngChunk("IEND", "");
}

// A GIF of one frame, 8-bit codes: a clear code before every 200 pixels
// keeps the code width at 9 bits, so the encoder needs no string table.
std::string Gif(int width, int height, const std::vector<std::uint32_t>& palette,
                const std::vector<std::uint8_t>& indices) {
  std::string s = "GIF89a";
  auto put16 = [&s](int v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
  };
  int bits = 0;
  while ((2 << bits) < int(palette.size())) ++bits;
  put16(width);
  put16(height);
  s += char(0x80 | 0x70 | bits);  // a global table of 2 << bits colours
  s += '\0';
  s += '\0';
  for (int i = 0; i < (2 << bits); ++i) {
    const std::uint32_t c = i < int(palette.size()) ? palette[std::size_t(i)] : 0;
    s += char((c >> 16) & 0xFF);
    s += char((c >> 8) & 0xFF);
    s += char(c & 0xFF);
  }
  s += ',';
  put16(0);
  put16(0);
  put16(width);
  put16(height);
  s += '\0';
  s += char(8);  // the minimum code size
  std::string data;
  std::uint32_t acc = 0;
  int held = 0;
  auto putCode = [&](int code) {
    acc |= std::uint32_t(code) << held;
    for (held += 9; held >= 8; held -= 8, acc >>= 8) data += char(acc & 0xFF);
  };
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (i % 200 == 0) putCode(256);
    putCode(indices[i]);
  }
  putCode(257);
  if (held > 0) data += char(acc & 0xFF);
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::string block = data.substr(at, 255);
    s += char(block.size());
    s += block;
  }
  s += '\0';
  return s + ";";
}

// A picture written by Qt into memory in the given format.
std::string Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format)) << format;
  return bytes.toStdString();
}

class PictureLimits : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    box_.writeFile(name, bytes);
    return box_.str() + name;
  }
  // The load fails with a ZorError naming the file and holding `phrase`.
  void expectRefused(const std::string& path, const std::string& phrase) {
    try {
      LoadPicture(path);
      ADD_FAILURE() << path << " was loaded";
    } catch (const ZorError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(path), std::string::npos) << what;
      EXPECT_NE(what.find(phrase), std::string::npos) << "'" << phrase << "' not in: " << what;
    }
  }
  test::Sandbox box_;
};

TEST_F(PictureLimits, OneBitA4PageAt600DpiOpens) {
  MonoBitmap page(4960, 7016);
  page.fillRect(0, 0, 3, 3, true);
  page.fillRect(4950, 7000, 4960, 7016, true);
  page.fillRect(2000, 3000, 2100, 3500, true);
  const std::string path = box_.str() + "a4.bmp";
  WriteMonoBmp(path, page);
  const Picture loaded = LoadPicture(path);
  ASSERT_TRUE(loaded.isMonochrome());
  ASSERT_EQ(loaded.width(), 4960);
  ASSERT_EQ(loaded.height(), 7016);
  const MonoBitmap& m = loaded.mono();
  EXPECT_TRUE(m.isBlack(0, 0));
  EXPECT_TRUE(m.isBlack(4959, 7015));
  EXPECT_TRUE(m.isBlack(2050, 3250));
  EXPECT_FALSE(m.isBlack(3, 3));
  EXPECT_FALSE(m.isBlack(4949, 6999));
  EXPECT_FALSE(m.isBlack(2100, 3250));
}

struct ForgedCase {
  const char* name;
  std::string bytes;
  const char* phrase;
};

// Names in test listings instead of the bytes of the case.
void PrintTo(const ForgedCase& c, std::ostream* os) { *os << c.name; }

std::vector<ForgedCase> ForgedCases() {
  const std::string rows1(4 * 8, '\xFF');  // 8 rows of a 1-bit picture up to 32 wide
  return {
      {"BmpHundredThousandSquare", Bmp(100000, 100000, 1, 2, rows1), "too large"},
      {"BmpWideAndFlat", Bmp(30001, 1, 1, 2, rows1), "too large"},
      {"PngHundredThousandSquare", PngHeader(100000, 100000), "too large"},
      {"PngJustPastA3", PngHeader(7017, 9921, 1, 0), "too large"},
      {"PngThirtyThousandSquareRgba16", PngHeader(30000, 30000, 16, 6), "too large"},
      {"PbmHundredThousandSquare", "P4\n100000 100000\n" + rows1, "too large"},
      {"BmpNegativeHeightCompressed", Bmp(8, -2, 8, 0, std::string("\x00\x01", 2), 1), "negative"},
      {"BmpMostNegativeHeight", Bmp(8, std::numeric_limits<std::int32_t>::min(), 1, 2, rows1), "height"},
      {"BmpNegativeWidth", Bmp(-8, 8, 1, 2, rows1), "width"},
      {"BmpBitDepthSeven", Bmp(8, 8, 7, 2, rows1), "bit depth 7"},
      {"BmpPaletteLargerThanDepth", Bmp(8, 8, 1, 6, rows1), "palette has 6 colours"},
      {"BmpEightBitPalette300", Bmp(8, 8, 8, 300, std::string(64, '\0')), "palette has 300 colours"},
      {"BmpRleOnTrueColour", Bmp(8, 8, 24, 0, std::string(200, '\0'), 1), "compression 1"},
      {"PgmNegativeHeight", "P5\n4 -2\n255\n" + std::string(8, '\0'), "damaged"},
  };
}

class ForgedHeader : public PictureLimits, public ::testing::WithParamInterface<ForgedCase> {};

TEST_P(ForgedHeader, IsRefusedWithAClearMessage) {
  expectRefused(write(GetParam().name, GetParam().bytes), GetParam().phrase);
}

INSTANTIATE_TEST_SUITE_P(Cases, ForgedHeader, ::testing::ValuesIn(ForgedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Qt decodes a short bitmap without complaint, filling the missing rows; the
// loader must notice the cut at any length.
TEST_F(PictureLimits, BitmapCutAnywhereIsRefused) {
  MonoBitmap glyph(37, 23);
  glyph.fillRect(5, 3, 30, 20, true);
  std::string rows24;
  for (int y = 0; y < 7; ++y) rows24 += std::string(9 * 3, char(y * 30)) + std::string(1, '\0');
  const std::vector<std::pair<const char*, std::string>> files = {
      {"mono.bmp", EncodeMonoBmp(glyph)},
      {"colour.bmp", Bmp(9, 7, 24, 0, rows24)},
      {"grey.bmp", Bmp(5, 3, 8, 0, std::string(8 * 3, '\x40'))},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    ASSERT_NO_THROW(LoadPicture(write(name, bytes)));
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
      const std::string path = write(name, bytes.substr(0, cut));
      EXPECT_THROW(LoadPicture(path), ZorError) << "cut at " << cut << " of " << bytes.size();
    }
  }
}

// Pages up to A3 at 600 dpi open, either way round, bilevel or grey.
TEST_F(PictureLimits, A3PagesAt600DpiOpen) {
  QImage bilevel(7016, 9921, QImage::Format_Mono);
  bilevel.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  bilevel.fill(0);
  for (int x = 0; x < 7016; ++x) bilevel.setPixel(x, 9920, 1);
  const Picture page = LoadPicture(write("a3.png", Encoded(bilevel, "png")));
  ASSERT_TRUE(page.isMonochrome());
  EXPECT_EQ(page.width(), 7016);
  EXPECT_TRUE(page.mono().isBlack(7015, 9920));
  EXPECT_FALSE(page.mono().isBlack(7015, 9919));

  QImage grey(9921, 7016, QImage::Format_Grayscale8);
  for (int y = 0; y < grey.height(); ++y) std::memset(grey.scanLine(y), 40 + y % 200, std::size_t(grey.width()));
  const Picture landscape = LoadPicture(write("a3-grey.png", Encoded(grey, "png")));
  ASSERT_FALSE(landscape.isMonochrome());
  ASSERT_EQ(landscape.height(), 7016);
  int wrong = 0;
  for (int y = 0; y < 7016; y += 37)
    for (int x : {0, 4000, 9920}) wrong += landscape.pixel(x, y) != MakeRgb(40 + y % 200, 40 + y % 200, 40 + y % 200);
  EXPECT_EQ(wrong, 0);
}

// The memory a decoded picture takes is judged from its size and depth
// before it is decoded: under a budget of 64 MB a 16-bit colour picture of
// 4000 x 4000 (128 MB) is refused, a bilevel or grey one of that size opens.
TEST_F(PictureLimits, TheDecodingBudgetCountsTheDepth) {
  struct Restore {
    ~Restore() { SetPictureAllocationLimit(kDefaultPictureAllocationLimit); }
  } restore;
  SetPictureAllocationLimit(64);
  expectRefused(write("deep.png", PngHeader(4000, 4000, 16, 6) + PngZeroData(4000)), "too large to decode");
  expectRefused(write("deep.tif", Encoded(QImage(4000, 4000, QImage::Format_RGBA64), "tiff")), "too large to decode");
  QImage bilevel(4000, 4000, QImage::Format_Mono);
  bilevel.fill(0);
  EXPECT_EQ(LoadPicture(write("flat.png", Encoded(bilevel, "png"))).width(), 4000);
  QImage grey(4000, 2000, QImage::Format_Grayscale8);
  grey.fill(90);
  EXPECT_EQ(LoadPicture(write("grey.png", Encoded(grey, "png"))).pixel(3999, 1999), MakeRgb(90, 90, 90));
}

// Pictures that claim 30000 x 30000 pixels, run by the command line under a
// memory limit of 3 GB: refused at once as too large, never a bare
// std::bad_alloc, a kill or a hang.
TEST_F(PictureLimits, BombsAreRefusedUnderAMemoryLimit) {
  robust::WriteSyntheticDatabase(box_.str() + "db/", 1);
  const std::vector<std::pair<const char*, std::string>> bombs = {
      {"rgba16.png", PngHeader(30000, 30000, 16, 6) + PngZeroData(1 << 20) + PngChunk("IEND", "")},
      {"palette.png", PalettePng(30000, 30000)},
  };
  for (const auto& [name, bytes] : bombs) {
    SCOPED_TRACE(name);
    EXPECT_LT(bytes.size(), 200'000u);
    const std::string path = write(name, bytes);
    test::ChildOptions options;
    options.configDir = box_.str() + "config";
    options.deadlineSeconds = 120;
    options.memoryLimitMb = 3072;
    const test::ChildOutcome run = test::RunChild(
        ZORBALIN_CLI_PATH, {"identify", path, "--mark", "9,10=H", "--data", box_.str() + "db"}, options);
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find("'" + path + "': the picture is too large"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("bad_alloc"), std::string::npos) << run.err;
  }
}

// Qt decodes a GIF or JPEG file cut short without an error, painting the
// missing part black; the loader must refuse it wherever the cut falls, and
// say so once the header is there.
TEST_F(PictureLimits, GifAndJpegCutAnywhereAreRefused) {
  const int w = 37, h = 23;
  std::vector<std::uint8_t> indices;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) indices.push_back(std::uint8_t((x / 5 + y / 4) % 3));
  const std::vector<std::uint32_t> palette = {0xFFFFFF, 0x000000, 0x3366CC};
  QImage photo(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) photo.setPixel(x, y, qRgb(x * 6, y * 10, (x + y) % 2 ? 240 : 20));
  QImage grey = photo.convertToFormat(QImage::Format_Grayscale8);
  const std::vector<std::pair<const char*, std::string>> files = {
      {"page.gif", Gif(w, h, palette, indices)},
      {"photo.jpg", Encoded(photo, "jpg")},
      {"grey.jpg", Encoded(grey, "jpg")},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const Picture whole = LoadPicture(write(name, bytes));
    ASSERT_EQ(whole.width(), w);
    ASSERT_EQ(whole.height(), h);
    if (std::string(name) == "page.gif") {
      int wrong = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) wrong += whole.pixel(x, y) != palette[indices[std::size_t(y * w + x)]];
      EXPECT_EQ(wrong, 0);
      // The trailer after the frame is no picture data.
      EXPECT_EQ(LoadPicture(write(name, bytes.substr(0, bytes.size() - 1))), whole);
    }
    const std::size_t needed = std::string(name) == "page.gif" ? bytes.size() - 1 : bytes.size();
    for (std::size_t cut = 0; cut < needed; ++cut) {
      const std::string path = write(name, bytes.substr(0, cut));
      try {
        LoadPicture(path);
        ADD_FAILURE() << "cut at " << cut << " of " << bytes.size() << " was loaded";
      } catch (const ZorError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(path), std::string::npos) << what;
        if (cut >= 16) {
          EXPECT_NE(what.find("the file ends before its picture data"), std::string::npos)
              << "cut at " << cut << ": " << what;
        }
      }
    }
  }
}

// Anything but a regular file is refused before it is read: a named pipe
// without a writer would block the read for ever, a device never ends.
TEST_F(PictureLimits, OnlyRegularFilesAreRead) {
  const std::string fifo = box_.str() + "page.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  robust::WriteSyntheticDatabase(box_.str() + "db/", 1);
  const robust::Outcome run = robust::RunCli({"identify", fifo, "--mark", "1,1=H", "--data", box_.str() + "db"},
                                             {box_.str() + "config", 60});
  EXPECT_FALSE(run.hung) << "identify waited on the named pipe";
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.err.find("'" + fifo + "': it is a named pipe, not a regular file"), std::string::npos) << run.err;
  if (!run.hung) expectRefused(fifo, "named pipe");  // in this process only when it cannot block
  expectRefused("/dev/zero", "character device");
  std::filesystem::create_directories(box_ / "folder.png");
  expectRefused(box_.str() + "folder.png", "it is a directory");
  expectRefused(box_.str() + "missing.png", "No such file");
}

}  // namespace
}  // namespace zor
