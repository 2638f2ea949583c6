// The automatic naming with the real reader, on lines set in installed fonts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scan/glyph_finder.h"
#include "engine/scan/ocr_naming.h"
#include "engine/scan/text_segmentation.h"
#include "engine/scan/threshold.h"
#include "ocr_test_page.h"
#include "platform/ocr/ocr_reader_factory.h"

namespace zor {
namespace {

// Every letter and digit, 111 in all.
const std::vector<std::string> kLines = {
    "The quick brown fox jumps over the lazy dog 0123",
    "Pack my box with five dozen liquor jugs 456789",
    "SPHINX OF BLACK QUARTZ JUDGE MY VOW",
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, which has
// to be the test itself. The do-while makes it a single statement.
#define SKIP_WITHOUT_OCR()                                                  \
  do {                                                                      \
    if (!OcrBuiltIn()) GTEST_SKIP() << "this build has no Tesseract";       \
  } while (0)

// The glyph finders work on one-bit ink, so a grey page is thresholded first, while the reader
// still gets the original picture.
MonoBitmap Ink(const Picture& picture) {
  return picture.isMonochrome() ? picture.mono() : Binarise(picture.colour(), OtsuThreshold(picture.colour()));
}

// Every name given is the character at its glyph; returns how many were given.
int CheckNames(const TOcrNaming& naming, const TestPage& page) {
  int named = 0;
  for (const TGlyphReading& r : naming.readings) {
    // A zero name means the glyph was left unnamed. That is not an error here; the callers judge
    // the count.
    if (!r.name) continue;
    ++named;
    // The page is asked which character was set at the middle of the glyph's box: edges 100 and
    // 121 give x = 110.
    EXPECT_EQ(r.name, page.at((r.box.Left + r.box.Right) / 2, (r.box.Top + r.box.Bottom) / 2))
        << "glyph at " << r.box.Left << "," << r.box.Top;
    EXPECT_EQ(r.fit, TOcrFit::Single);
  }
  std::string seen;
  // picked holds indices into readings. Every picked reading must have a name, and no character
  // may be picked twice.
  for (int p : naming.picked) {
    const char c = naming.readings[std::size_t(p)].name;
    EXPECT_NE(c, 0);
    EXPECT_EQ(seen.find(c), std::string::npos) << c << " picked twice";
    seen += c;
  }
  return named;
}

// Two demands are kept apart: CheckNames fails on any wrong name, while the minimum counts only
// ask that enough glyphs were named. A change that names fewer glyphs can therefore pass, but one
// that names them wrongly cannot.
TEST(OcrNamingPage, NamesTheGlyphsOfSetLinesRightly) {
  SKIP_WITHOUT_OCR();
  auto reader = MakeOcrReader();
  ASSERT_TRUE(reader->Available()) << reader->UnavailableMessage();
  TOcrNamingOptions options;
  // 26 capitals, 26 small letters and 10 digits, all of which occur in kLines.
  options.enoughNames = 62;
  for (const std::string& font : {kNimbusRoman, kDejaVuSans}) {
    const TestPage page = SetLines(font, 48, kLines);
    for (const Picture& picture : {Picture(page.mono), Picture(GreyScan(page.mono))}) {
      SCOPED_TRACE(font + (picture.isMonochrome() ? " mono" : " grey"));
      const MonoBitmap ink = Ink(picture);
      // With the glyphs of a finder that joins every character's pieces,
      // most are named (not those in words where letters touch); with the
      // glyph finder's and with single ink components, as rightly.
      const TOcrNaming whole = NameGlyphsByOcr(*reader, picture, GlyphsOfCharacters(ink, page), options);
      EXPECT_GE(CheckNames(whole, page), 70) << "of 111";
      EXPECT_GE(whole.picked.size(), 45u) << "of 62";
      const TOcrNaming found = NameGlyphsByOcr(*reader, picture, FindGlyphs(ink).glyphs, options);
      EXPECT_GE(CheckNames(found, page), 60) << "of 111";
      const TOcrNaming pieces = NameGlyphsByOcr(*reader, picture, SegmentCharacters(ink), options);
      // The minimum is low because a character made of several pieces, such as "i" with its dot,
      // reaches the naming as separate components.
      EXPECT_GE(CheckNames(pieces, page), 20) << "of 111";
    }
  }
}

TEST(OcrNamingPage, ReadersSideBySideNameAsOneDoes) {
  SKIP_WITHOUT_OCR();
  std::vector<std::string> lines;
  // Three lines taken four times make the 12 that linesRead must report.
  for (int k = 0; k < 4; ++k) lines.insert(lines.end(), kLines.begin(), kLines.end());
  const TestPage page = SetLines(kNimbusRoman, 40, lines);
  const Picture grey(GreyScan(page.mono));
  const auto glyphs = GlyphsOfCharacters(Ink(grey), page);
  TOcrNamingOptions options;
  // Two lines a read split the 12 lines into six reads, enough to share among three readers. The
  // two limits of 100 lie above the 62 different characters and above the six reads.
  options.linesPerRead = 2;
  options.enoughNames = 100;
  options.staleReads = 100;
  const auto owned = MakeOcrReaders(3);
  ASSERT_EQ(owned.size(), 3u);
  // Plain pointers into owned, which therefore has to live until both namings are done.
  std::vector<IOcrReader*> readers;
  for (const auto& r : owned) readers.push_back(r.get());
  // The result of one reader is the reference. Names, texts and the picked order must all be
  // equal, so the outcome may not depend on which reader finishes first.
  const TOcrNaming one = NameGlyphsByOcr(*readers[0], grey, glyphs, options);
  const TOcrNaming three = NameGlyphsByOcr(readers, grey, glyphs, options);
  EXPECT_EQ(three.linesRead, 12);
  ASSERT_EQ(three.readings.size(), one.readings.size());
  for (std::size_t k = 0; k < one.readings.size(); ++k) {
    EXPECT_EQ(three.readings[k].name, one.readings[k].name) << k;
    EXPECT_EQ(three.readings[k].text, one.readings[k].text) << k;
  }
  EXPECT_EQ(three.picked, one.picked);
  EXPECT_GE(CheckNames(three, page), 250) << "of 444";
}

TEST(OcrNamingPage, ASelectionNamesOnlyWhatLiesInside) {
  SKIP_WITHOUT_OCR();
  const int cell = 48;
  const TestPage page = SetLines(kDejaVuSans, cell, kLines);
  // Glyphs are taken from the whole page, so only options.area can keep the other lines out of the
  // result.
  const auto glyphs = GlyphsOfCharacters(page.mono, page);
  auto reader = MakeOcrReader();
  TOcrNamingOptions options;
  // The second line, from its start to about its middle.
  const int middle = page.mono.width() / 2;
  // With a cell of 48 the area runs from 4 pixels above the second line's cell to 4 below it, 56
  // in height, and ends at the middle of the page.
  options.area = TRect{cell, page.lineTops[1] - 4, middle, page.lineTops[1] + cell + 4};
  const TOcrNaming n = NameGlyphsByOcr(*reader, page.mono, glyphs, options);
  EXPECT_EQ(n.lines, 1);
  EXPECT_GE(CheckNames(n, page), 12);
  for (const TGlyphReading& r : n.readings) {
    // r.glyph is an index into the glyphs passed in, and lines count from zero, so 1 is the second
    // line.
    EXPECT_EQ(glyphs[std::size_t(r.glyph)].line, 1);
    // The centre is tested, not the right edge, so a glyph that straddles the border may still be
    // named.
    EXPECT_LT((r.box.Left + r.box.Right) / 2, middle);
  }
}

}  // namespace
}  // namespace zor
