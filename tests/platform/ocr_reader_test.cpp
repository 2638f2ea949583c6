/*
 * Drives an IOcrReader in its order of use: SetPage hands over a picture, then Read returns the
 * symbols of the whole page for a null area, or of one rectangle. Pages are set from known
 * strings, so text, boxes and the line and word numbers can all be checked. Line numbers start at
 * zero in every read. Other tests cover a reader with no language data, which must explain itself
 * and read nothing, and pages or areas with nothing to read. Which tests run depends on
 * OcrBuiltIn(), and the others skip themselves.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/picture.h"
#include "ocr_test_page.h"
#include "platform/ocr/ocr_reader_factory.h"
#include "support/sandbox.h"

namespace zor {
namespace {

#define SKIP_WITHOUT_OCR()                                                  \
  do {                                                                      \
    if (!OcrBuiltIn()) GTEST_SKIP() << "this build has no Tesseract";       \
  } while (0)

// Joins the symbols and puts a space wherever the word number changes. Words of neighbouring lines
// must therefore differ in number too, or the last word of one line would run into the first of
// the next.
std::string TextOf(const std::vector<TOcrSymbol>& symbols) {
  std::string out;
  for (std::size_t k = 0; k < symbols.size(); ++k) {
    if (k > 0 && (symbols[k].word != symbols[k - 1].word)) out += ' ';
    out += symbols[k].text;
  }
  return out;
}

// TESSDATA_PREFIX set for one scope, restored after it.
class ScopedDataPrefix {
 public:
  explicit ScopedDataPrefix(const std::string& value) {
    // Copied into a string at once, because the pointer from getenv may no longer be valid after
    // setenv.
    if (const char* old = std::getenv("TESSDATA_PREFIX")) old_ = old;
    setenv("TESSDATA_PREFIX", value.c_str(), 1);
  }
  ~ScopedDataPrefix() {
    // A variable that was unset before is removed again, not left as an empty string, which would
    // be a different state for later tests.
    if (old_) setenv("TESSDATA_PREFIX", old_->c_str(), 1);
    else unsetenv("TESSDATA_PREFIX");
  }

 private:
  std::optional<std::string> old_;
};

TEST(OcrReader, WithoutLanguageDataSaysWhichPackageToInstallAndReadsNothing) {
  SKIP_WITHOUT_OCR();
  test::Sandbox box;
  const std::string empty = (box / "tessdata").string();
  std::filesystem::create_directories(empty);
  const TestPage page = SetLines(kDejaVuSans, 48, {"Hamburgefonts"});
  // The data folder given, and the one the environment names.
  std::vector<std::unique_ptr<IOcrReader>> readers;
  readers.push_back(MakeOcrReader({.dataPath = empty}));
  {
    // The trailing slash makes the value a folder path. The prefix lasts only for this block, and
    // its destructor also runs if the ASSERT returns early.
    ScopedDataPrefix prefix(empty + "/");
    readers.push_back(MakeOcrReader());
    // Asked while the variable is still set, so the environment's folder is the one looked in. The
    // loop below asks again after it has been restored, and the answer must still be no.
    ASSERT_FALSE(readers.back()->Available());
  }
  for (auto& reader : readers) {
    EXPECT_FALSE(reader->Available());
    const std::string message = reader->UnavailableMessage();
    EXPECT_NE(message.find("tesseract-ocr-eng"), std::string::npos) << message;
    EXPECT_NE(message.find("eng.traineddata"), std::string::npos) << message;
    // An unavailable reader still accepts the calls and returns no symbols, so callers need not
    // branch before each one.
    reader->SetPage(page.mono, 0);
    EXPECT_TRUE(reader->Read(nullptr, TOcrLayout::Page).empty());
  }
}

TEST(OcrReader, ABuildWithoutTesseractSaysWhatItNeeds) {
  // The reverse of SKIP_WITHOUT_OCR: this test runs only in a build without Tesseract, so any one
  // build runs either this test or those guarded by the macro.
  if (OcrBuiltIn()) GTEST_SKIP() << "this build has Tesseract";
  auto reader = MakeOcrReader();
  EXPECT_FALSE(reader->Available());
  EXPECT_NE(reader->UnavailableMessage().find("libtesseract-dev"), std::string::npos);
  reader->SetPage(SetLines(kDejaVuSans, 40, {"ink"}).mono, 0);
  EXPECT_TRUE(reader->Read(nullptr, TOcrLayout::Page).empty());
}

TEST(OcrReader, AvailableWithTheInstalledLanguageData) {
  SKIP_WITHOUT_OCR();
  auto reader = MakeOcrReader();
  EXPECT_TRUE(reader->Available()) << reader->UnavailableMessage();
  EXPECT_EQ(reader->UnavailableMessage(), "");
}

TEST(OcrReader, ReadsBlackAndWhiteAndGreyPagesInEveryLayout) {
  SKIP_WITHOUT_OCR();
  const TestPage page = SetLines(kNimbusRoman, 56, {"Quick zebras 1942"});
  const Picture pictures[] = {Picture(page.mono), Picture(GreyScan(page.mono))};
  auto reader = MakeOcrReader();
  ASSERT_TRUE(reader->Available());
  for (const Picture& picture : pictures)
    for (TOcrLayout layout : {TOcrLayout::Page, TOcrLayout::Block, TOcrLayout::Line}) {
      SCOPED_TRACE(::testing::Message() << "mono " << picture.isMonochrome() << " layout " << int(layout));
      reader->SetPage(picture, 300);
      const auto symbols = reader->Read(nullptr, layout);
      EXPECT_EQ(TextOf(symbols), "Quick zebras 1942");
      for (const auto& s : symbols) {
        EXPECT_GE(s.confidence, 0.0f);
        EXPECT_LE(s.confidence, 100.0f);
        EXPECT_EQ(s.line, 0);
        // On the line's ink: within the cell, not at the page's margins.
        EXPECT_GE(s.box.Left, page.cell * 2 - 4);
        EXPECT_LE(s.box.Right, page.mono.width() - page.cell * 2 + 4);
        EXPECT_GE(s.box.Top, page.lineTops[0] - 2);
        EXPECT_LE(s.box.Bottom, page.lineTops[0] + page.cell + 2);
        EXPECT_LT(s.box.Left, s.box.Right);
        EXPECT_LT(s.box.Top, s.box.Bottom);
      }
      if (!symbols.empty()) {
        // Words count from zero, so the three words of the line end at 2. The guard avoids front()
        // and back() on an empty vector, which would be undefined.
        EXPECT_EQ(symbols.front().word, 0);
        EXPECT_EQ(symbols.back().word, 2);
      }
    }
}

TEST(OcrReader, AnAreaReadsOnlyItsLinesInPageCoordinates) {
  SKIP_WITHOUT_OCR();
  const TestPage page = SetLines(kDejaVuSans, 48, {"first line", "Second Line 27", "third line"});
  auto reader = MakeOcrReader();
  ASSERT_TRUE(reader->Available());
  // The middle line with a little paper around it, across the whole page
  // and within its margins.
  const int top = page.lineTops[1] - page.cell / 4, bottom = page.lineTops[1] + page.cell * 5 / 4;
  // With a cell of 48 both areas run from 12 pixels above the middle line to 12 below its cell.
  // The second also starts at x = 48, so boxes returned relative to the area instead of the page
  // would be off by 48 and fail the comparison.
  const TRect areas[] = {{0, top, page.mono.width(), bottom},
                         {page.cell, top, page.mono.width() - page.cell, bottom}};
  for (const Picture& picture : {Picture(page.mono), Picture(GreyScan(page.mono))})
  for (const TRect& area : areas) {
    SCOPED_TRACE(::testing::Message() << (picture.isMonochrome() ? "mono" : "grey") << " from x " << area.Left);
    reader->SetPage(picture, 0);
    // The read of the whole page comes first and serves as the reference for the area's read.
    const auto all = reader->Read(nullptr, TOcrLayout::Page);
    EXPECT_EQ(TextOf(all), "first line Second Line 27 third line");
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().line, 0);
    EXPECT_EQ(all.back().line, 2);

    const auto middle = reader->Read(&area, TOcrLayout::Block);
    EXPECT_EQ(TextOf(middle), "Second Line 27");
    // The same symbols as in the whole page's read, at the same places.
    std::vector<TOcrSymbol> expected;
    for (const auto& s : all)
      if (s.line == 1) expected.push_back(s);
    // Has to stop the test on a mismatch, because the loop indexes both vectors together.
    ASSERT_EQ(middle.size(), expected.size());
    for (std::size_t k = 0; k < middle.size(); ++k) {
      EXPECT_EQ(middle[k].text, expected[k].text);
      // Three pixels of play, since reading a cut-out need not place the edges exactly where the
      // whole page did.
      EXPECT_NEAR(middle[k].box.Left, expected[k].box.Left, 3) << k;
      EXPECT_NEAR(middle[k].box.Right, expected[k].box.Right, 3) << k;
      EXPECT_NEAR(middle[k].box.Top, expected[k].box.Top, 3) << k;
      EXPECT_EQ(middle[k].line, 0);
    }
  }
}

TEST(OcrReader, NothingToReadGivesNoSymbols) {
  SKIP_WITHOUT_OCR();
  auto reader = MakeOcrReader();
  ASSERT_TRUE(reader->Available());
  // Before any page.
  EXPECT_TRUE(reader->Read(nullptr, TOcrLayout::Page).empty());
  const TestPage text = SetLines(kDejaVuSans, 40, {"ink"});
  MonoBitmap black(300, 200);
  black.fill(true);
  // One reader goes through all the cases in turn. They cover pages without text, a picture
  // without pixels, and areas that lie outside the page, are too small to hold a letter, or have
  // their corners swapped.
  const struct {
    const char* name;
    Picture page;
    std::optional<TRect> area;
  } cases[] = {
      {"blank", MonoBitmap(400, 300), std::nullopt},
      {"black", black, std::nullopt},
      {"empty picture", MonoBitmap(), std::nullopt},
      {"area off the page", text.mono, TRect{5000, 5000, 6000, 6000}},
      {"area of two pixels", text.mono, TRect{100, 100, 102, 102}},
      {"area upside down", text.mono, TRect{200, 200, 100, 100}},
  };
  for (const auto& c : cases) {
    reader->SetPage(c.page, 0);
    // A case without an area passes null, which means the whole page; otherwise the pointer goes
    // to the rectangle inside the optional, which lives as long as the case.
    EXPECT_TRUE(reader->Read(c.area ? &*c.area : nullptr, TOcrLayout::Block).empty()) << c.name;
  }
}

}  // namespace
}  // namespace zor
