// Pictures read and written through Qt's image plugins.
#include "platform/qt/image_io.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/errors.h"
#include "support/sandbox.h"

namespace zor {
namespace {

// Inks a scattered pattern and, in every row, the last column, so a bit lost at the right edge
// shows at any width. For w = 7, row 1 has ink at x = 1 (7 + 3 = 10) and at x = 6 (42 + 3 = 45).
MonoBitmap Pattern(int w, int h) {
  MonoBitmap m(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x * 7 + y * 3) % 5 == 0 || x == w - 1) m.setPixel(x, y, true);
  return m;
}

TEST(Pictures, MonochromeSurvivesEveryBilevelFormat) {
  test::Sandbox box;
  // The widths sit on and beside byte and 64-bit boundaries, where row padding is most easily
  // mishandled.
  for (int w : {1, 7, 63, 64, 65, 130}) {
    const MonoBitmap m = Pattern(w, 5);
    const std::string bmp = (box / ("m" + std::to_string(w) + ".bmp")).string();
    SavePictureBmp(Picture(m), bmp);
    const Picture back = LoadPicture(bmp);
    ASSERT_TRUE(back.isMonochrome()) << w;
    EXPECT_EQ(back.mono(), m) << w;
    for (const char* format : {"png", "pbm"}) {
      const std::string path = (box / ("m" + std::to_string(w) + "." + format)).string();
      // BMP goes out through SavePictureBmp above; PNG and PBM are saved by Qt itself, so here
      // PictureToQImage and LoadPicture are what is tested.
      ASSERT_TRUE(PictureToQImage(Picture(m)).save(QString::fromStdString(path), format));
      const Picture p = LoadPicture(path);
      ASSERT_TRUE(p.isMonochrome()) << format << w;
      EXPECT_EQ(p.mono(), m) << format << w;
    }
  }
}

// A file name is taken by its bytes: one in Latin-1 (no UTF-8) is written
// and read back like any other.
TEST(Pictures, FileNamesThatAreNoUtf8) {
  test::Sandbox box;
  MonoBitmap m(13, 7);
  m.fillRect(2, 1, 9, 6, true);
  // A lone 0xE9 followed by a dot is not valid UTF-8. The dot also ends the hex escape, which
  // would otherwise swallow further hex digits.
  const std::string path = box.str() + "caf\xE9.bmp";
  SavePictureBmp(Picture(m), path);
  // Looks for the exact bytes on disk; without this, a name changed in the same way by writing and
  // by reading would pass unnoticed.
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(path)));
  EXPECT_EQ(LoadPicture(path), Picture(m));
}

TEST(Pictures, PaletteDecidesBetweenMonochromeAndColour) {
  const MonoBitmap m = Pattern(9, 4);
  QImage inverted = PictureToQImage(Picture(m));
  // Only the palette changes, not the pixel indices, so a reader that took the raw bits for ink
  // would return m instead of its inverse.
  inverted.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});  // index 0 is black now
  const Picture p = QImageToPicture(inverted);
  ASSERT_TRUE(p.isMonochrome());
  MonoBitmap expected = m;
  expected.invert();
  EXPECT_EQ(p.mono(), expected);

  QImage grey = PictureToQImage(Picture(m));
  // Monochrome needs exact black and white; a palette entry of (1, 1, 1) makes the whole picture
  // colour.
  grey.setColorTable({qRgb(255, 255, 255), qRgb(1, 1, 1)});  // nearly black is not black
  EXPECT_FALSE(QImageToPicture(grey).isMonochrome());
}

TEST(Pictures, ColourKeepsPixelsAndComposesAlphaOntoWhite) {
  QImage image(3, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(10, 20, 30, 255));
  image.setPixel(1, 0, qRgba(0, 0, 0, 0));
  image.setPixel(2, 0, qRgba(0, 100, 200, 128));
  const Picture p = QImageToPicture(image);
  ASSERT_FALSE(p.isMonochrome());
  EXPECT_EQ(p.pixel(0, 0), MakeRgb(10, 20, 30));
  EXPECT_EQ(p.pixel(1, 0), kWhite);
  // Alpha 128 over white leaves 255 - 128 = 127 of white in each channel: red 0 + 127, green 100 *
  // 128 / 255 + 127 = 177, blue 200 * 128 / 255 + 127 = 227.
  EXPECT_EQ(p.pixel(2, 0), MakeRgb(127, 177, 227));
  // And back out as a 24-bit file.
  test::Sandbox box;
  SavePictureBmp(p, (box / "c.bmp").string());
  EXPECT_EQ(LoadPicture((box / "c.bmp").string()), p);
}

TEST(Pictures, JpegAndGifOpenWithoutAnApplicationObject) {
  test::Sandbox box;
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(qRgb(200, 10, 10));
  const std::string jpg = (box / "c.jpg").string();
  ASSERT_TRUE(image.save(QString::fromStdString(jpg), "jpeg"));
  // JPEG is lossy, so only size and kind are checked, not the exact colour.
  const Picture p = LoadPicture(jpg);
  EXPECT_FALSE(p.isMonochrome());
  EXPECT_EQ(p.width(), 8);
  // The smallest GIF: 1 x 1, black, two-entry palette.
  const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0, 0x80, 0, 0,
                               0, 0, 0, 255, 255, 255, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,
                               2, 2, 0x44, 0x01, 0, 0x3B};
  // The array contains zero bytes, so the length is passed explicitly; a plain C string would end
  // at the first of them.
  box.writeFile("b.gif", std::string(reinterpret_cast<const char*>(gif), sizeof gif));
  const Picture g = LoadPicture((box / "b.gif").string());
  ASSERT_EQ(g.width(), 1);
  EXPECT_EQ(g.pixel(0, 0), kBlack);
}

TEST(Pictures, AnA4PageAt600DpiOpens) {
  test::Sandbox box;
  // Nearly 35 million pixels, about 4.3 MB at one bit each, must be accepted by the same loader
  // that refuses the oversized headers below.
  MonoBitmap page(4960, 7016);
  page.fillRect(100, 200, 4900, 201, true);
  const std::string path = (box / "a4.bmp").string();
  SavePictureBmp(Picture(page), path);
  const Picture p = LoadPicture(path);
  ASSERT_TRUE(p.isMonochrome());
  EXPECT_EQ(p.mono(), page);
}

// A BMP header claiming the given size, followed by a few bytes only.
std::string BmpHeader(std::int32_t w, std::int32_t h) {
  // 62 bytes are 14 of file header, 40 of info header and two palette entries of 4. put32 writes
  // the low byte first, as BMP requires. The first palette entry stays zero, which is black, and
  // the second is set to white.
  std::string s(62, '\0');
  auto put32 = [&s](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) s[at + k] = char((v >> (8 * k)) & 0xFF);
  };
  s[0] = 'B';
  s[1] = 'M';
  put32(2, 62 + 16);
  put32(10, 62);
  put32(14, 40);
  put32(18, std::uint32_t(w));
  put32(22, std::uint32_t(h));
  s[26] = 1;
  s[28] = 1;  // 1 bit per pixel
  put32(46, 2);
  put32(58, 0x00FFFFFF);
  return s + std::string(16, '\0');
}

TEST(Pictures, FailuresNameTheFile) {
  test::Sandbox box;
  box.writeFile("text.bmp", "this is no picture at all\n");
  // 40000 x 10 pixels at one bit would need 50000 bytes, yet only 16 follow. The expected words
  // are "too large", so the claimed size has to be judged before the lack of data.
  box.writeFile("huge.bmp", BmpHeader(40000, 10));
  box.writeFile("tall.bmp", BmpHeader(10, 30001));
  {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    const std::string whole = (box / "whole.png").string();
    ASSERT_TRUE(image.save(QString::fromStdString(whole), "png"));
    const std::string bytes = box.readFile("whole.png");
    // Half a PNG still begins with a valid signature, so it is recognised as a picture and fails
    // only while being decoded.
    box.writeFile("short.png", bytes.substr(0, bytes.size() / 2));
  }
  std::filesystem::create_directories(box / "dir.bmp");
  const struct {
    std::string file, words;
  } cases[] = {{"missing.bmp", "No such file"}, {"dir.bmp", "directory"},
               {"text.bmp", "not a BMP"},      {"huge.bmp", "too large"},
               {"tall.bmp", "too large"},      {"short.png", "damaged"}};
  // Each message must hold both the full path and words for the cause. Any exception other than
  // ZorError escapes the catch and fails the test.
  for (const auto& c : cases) {
    const std::string path = (box / c.file).string();
    try {
      LoadPicture(path);
      ADD_FAILURE() << c.file << " opened";
    } catch (const ZorError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(path), std::string::npos) << what;
      EXPECT_NE(what.find(c.words), std::string::npos) << what;
    }
  }
  // Saving does not create the parent folders; it throws.
  EXPECT_THROW(SavePictureBmp(Picture(Pattern(3, 3)), (box / "no/such/dir/x.bmp").string()), ZorError);
}

}  // namespace
}  // namespace zor
