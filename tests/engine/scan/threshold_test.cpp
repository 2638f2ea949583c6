/*
 * Checks the way from a colour page to black-and-white ink: luminance, one global level by Otsu's
 * method, the local Sauvola method, and the choice between them as read from text. MakeInk is
 * compared pixel for pixel with the lower-level calls it should equal, so its tests mean something
 * only while Binarise, OtsuThreshold and SauvolaBinarise are right. The pages are synthetic, and
 * LitPage makes the ones whose light falls off. ThresholdReport is how a test sees which method
 * ran and with what level or window.
 */
#include "engine/scan/threshold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "engine/scan/local_threshold.h"

namespace zor {
namespace {

// The three full primaries give 76, 150 and 29, which add up to 255, so the rounded weights
// neither lose nor gain light on white.
TEST(Luminance, WeighsTheChannelsAndRounds) {
  const struct {
    Rgb c;
    int l;
  } cases[] = {{kBlack, 0},           {kWhite, 255},          {MakeRgb(255, 0, 0), 76},
               {MakeRgb(0, 255, 0), 150}, {MakeRgb(0, 0, 255), 29}, {MakeRgb(1, 1, 1), 1},
               {MakeRgb(128, 128, 128), 128}, {0xFF000000u, 0}};  // the top byte is ignored
  for (const auto& c : cases) EXPECT_EQ(Luminance(c.c), c.l) << std::hex << c.c;
}

// -1 means that there is nothing to split, be the page empty, white or an even grey. It can go
// straight into Binarise: no luminance is as low as -1, so the result is blank but keeps the
// page's size.
TEST(OtsuThreshold, NoInkOnAPageOfOneLevel) {
  EXPECT_EQ(OtsuThreshold(ColourBitmap()), -1);
  EXPECT_EQ(OtsuThreshold(ColourBitmap(20, 10, kWhite)), -1);
  EXPECT_EQ(OtsuThreshold(ColourBitmap(20, 10, MakeRgb(90, 90, 90))), -1);
  const MonoBitmap none = Binarise(ColourBitmap(20, 10, kWhite), -1);
  EXPECT_EQ(none, MonoBitmap(20, 10));
}

// Every level from 60 to 199 separates these two greys equally well. The test pins the lowest of
// them, which works because a pixel equal to the threshold counts as ink.
TEST(OtsuThreshold, TwoLevelsSplitAtTheDarkerOne) {
  ColourBitmap page(30, 30, MakeRgb(200, 200, 200));
  for (int y = 5; y < 12; ++y)
    for (int x = 3; x < 25; ++x) page.setPixel(x, y, MakeRgb(60, 60, 60));
  EXPECT_EQ(OtsuThreshold(page), 60);
  const MonoBitmap m = Binarise(page, 60);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(m.isBlack(x, y), y >= 5 && y < 12 && x >= 3 && x < 25) << x << "," << y;
  // Pure black on white: exactly the black pixels, as keying on black gives.
  ColourBitmap bw(8, 8, kWhite);
  bw.setPixel(2, 3, kBlack);
  EXPECT_EQ(OtsuThreshold(bw), 0);
}

// A scan: dark ink and light paper, both noisy, in a 1 : 9 ratio.
TEST(OtsuThreshold, SeparatesNoisyInkFromPaper) {
  std::mt19937 rng(4);
  std::normal_distribution<double> ink(45, 12), paper(215, 12);
  ColourBitmap page(200, 100);
  MonoBitmap truth(200, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      // Tiles of 10 by 10 pixels whose column and row numbers add up to a multiple of ten are ink:
      // 2 of the 20 tiles in each tile row, hence 1 : 9.
      const bool isInk = (x / 10 + y / 10) % 10 == 0;
      // The noise is unbounded, so a value can leave the byte range: paper at 215 passes 255 after
      // about 3.3 standard deviations.
      const int v = std::clamp(int(std::lround(isInk ? ink(rng) : paper(rng))), 0, 255);
      page.setPixel(x, y, MakeRgb(v, v, v));
      truth.setPixel(x, y, isInk);
    }
  const int t = OtsuThreshold(page);
  // Between the two (Otsu's method leans towards the smaller class).
  EXPECT_GT(t, 45 + 30);
  EXPECT_LT(t, 215 - 30);
  EXPECT_EQ(Binarise(page, t), truth);
}

TEST(Binarise, TheThresholdItselfIsInk) {
  ColourBitmap page(3, 1);
  page.setPixel(0, 0, MakeRgb(99, 99, 99));
  page.setPixel(1, 0, MakeRgb(100, 100, 100));
  page.setPixel(2, 0, MakeRgb(101, 101, 101));
  const MonoBitmap m = Binarise(page, 100);
  EXPECT_TRUE(m.isBlack(0, 0));
  EXPECT_TRUE(m.isBlack(1, 0));
  EXPECT_FALSE(m.isBlack(2, 0));
  // 255 is the highest luminance there is, so at this level even white would be ink.
  const MonoBitmap all = Binarise(page, 255);
  for (int x = 0; x < 3; ++x) EXPECT_TRUE(all.isBlack(x, 0)) << x;
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

TEST(ParseThresholdChoice, ReadsTheMethodsAndLevels) {
  using M = ThresholdMethod;
  const struct {
    const char* text;
    ThresholdChoice choice;
  } cases[] = {{"auto", {M::Auto, 0}},       {"otsu", {M::Otsu, 0}},     {"sauvola", {M::Sauvola, 0}},
               {"Sauvola", {M::Sauvola, 0}}, {"OTSU", {M::Otsu, 0}},     {"0", {M::Fixed, 0}},
               {"128", {M::Fixed, 128}},     {"255", {M::Fixed, 255}},   {"007", {M::Fixed, 7}}};
  // The round trip compares choices, not texts, so "007" and "OTSU" need not come back in the
  // spelling they had. The error string must keep its old content when parsing succeeds.
  for (const auto& c : cases) {
    std::string error = "untouched";
    const auto got = ParseThresholdChoice(c.text, &error);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(*got, c.choice) << c.text;
    EXPECT_EQ(error, "untouched") << c.text;
    // What is written reads back the same.
    EXPECT_EQ(ParseThresholdChoice(FormatThresholdChoice(*got)), got) << c.text;
  }
  EXPECT_EQ(FormatThresholdChoice({M::Fixed, 90}), "90");
  EXPECT_EQ(FormatThresholdChoice({M::Sauvola, 0}), "sauvola");
}

TEST(ParseThresholdChoice, RefusesAnythingElseSayingWhatIsAccepted) {
  // Signs, blanks, fractions and trailing letters are refused rather than skipped, and the last
  // text is too large for a 32-bit int. The message must quote the refused text, even when it is
  // empty.
  for (const char* text : {"", "256", "-1", "+5", "12x", " 12", "1.5", "otsu2", "local", "99999999999"}) {
    std::string error;
    EXPECT_FALSE(ParseThresholdChoice(text, &error).has_value()) << text;
    EXPECT_NE(error.find("auto, otsu, sauvola or a level from 0 to 255"), std::string::npos) << error;
    EXPECT_NE(error.find(std::string("'") + text + "'"), std::string::npos) << error;
    EXPECT_FALSE(ParseThresholdChoice(text).has_value()) << text;  // no error wanted
  }
}

// Noisy ink and paper under light that falls to `darkest` towards the
// bottom right.
ColourBitmap LitPage(int w, int h, double darkest, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0, 4);
  ColourBitmap page(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Strokes 3 pixels wide repeat every 13 columns and fill 12 of every 20 rows, so there is
      // paper near every stroke.
      const bool ink = x % 13 < 3 && y % 20 >= 4 && y % 20 < 16;
      // The light is 1 in the top left corner and nears `darkest` in the opposite one. With 0.5,
      // paper falls from 235 to about 118 while ink falls from 25 to about 13.
      const double light = 1.0 - (1.0 - darkest) * (double(x) / w + double(y) / h) / 2;
      const int v = std::clamp(int(std::lround((ink ? 25.0 : 235.0) * light + noise(rng))), 0, 255);
      page.setPixel(x, y, MakeRgb(v, v / 2, 255 - v));  // colour: only the luminance counts
    }
  return page;
}

TEST(MakeInk, OtsuAndFixedAreTheGlobalThresholds) {
  const ColourBitmap page = LitPage(150, 90, 0.8, 1);
  ThresholdReport report;
  const MonoBitmap otsu = MakeInk(page, {ThresholdMethod::Otsu, 0}, &report);
  EXPECT_EQ(otsu, Binarise(page, OtsuThreshold(page)));
  EXPECT_EQ(report.method, ThresholdMethod::Otsu);
  EXPECT_EQ(report.level, OtsuThreshold(page));
  // A window of 0 and an unevenness of -1 stand for values that this method did not work out.
  EXPECT_EQ(report.window, 0);
  EXPECT_EQ(report.unevenness, -1);
  for (int level : {0, 77, 200, 255}) {
    EXPECT_EQ(MakeInk(page, {ThresholdMethod::Fixed, level}, &report), Binarise(page, level)) << level;
    EXPECT_EQ(report.method, ThresholdMethod::Fixed);
    EXPECT_EQ(report.level, level);
  }
  // Without a report too.
  EXPECT_EQ(MakeInk(page, {ThresholdMethod::Fixed, 77}), Binarise(page, 77));
}

TEST(MakeInk, SauvolaReportsItsWindow) {
  const ColourBitmap page = LitPage(300, 200, 0.3, 2);
  ThresholdReport report;
  const MonoBitmap ink = MakeInk(page, {ThresholdMethod::Sauvola, 0}, &report);
  EXPECT_EQ(report.method, ThresholdMethod::Sauvola);
  EXPECT_EQ(report.level, -1);
  // The window is derived from the ink that the global Otsu level finds, so Sauvola depends on
  // that first pass; no single level applies afterwards, hence -1.
  EXPECT_EQ(report.window, ChooseSauvolaWindow(Binarise(page, OtsuThreshold(page))));
  EXPECT_EQ(ink, SauvolaBinarise(MakeLuminancePlane(page), {report.window}));
}

// Auto keeps Otsu (and its exact result) while paper is evenly lit, also
// under the mild fall-off of a flatbed scanner, and turns to Sauvola when
// light falls far enough for one level to fail.
TEST(MakeInk, AutoTakesSauvolaOnlyForUnevenLight) {
  const struct {
    double darkest;
    bool local;
  } cases[] = {{1.0, false}, {0.9, false}, {0.5, true}, {0.2, true}};
  for (const auto& c : cases) {
    const ColourBitmap page = LitPage(300, 200, c.darkest, 3);
    ThresholdReport report;
    const MonoBitmap ink = MakeInk(page, {ThresholdMethod::Auto, 0}, &report);
    EXPECT_EQ(report.unevenness, LightUnevenness(page)) << c.darkest;
    EXPECT_EQ(report.unevenness > kUnevenLight, c.local) << c.darkest << ": " << report.unevenness;
    EXPECT_EQ(report.method, c.local ? ThresholdMethod::Sauvola : ThresholdMethod::Otsu) << c.darkest;
    // Naming the method that Auto settled on must give the same pixels, so Auto may only choose
    // and not alter the result.
    const ThresholdChoice same{c.local ? ThresholdMethod::Sauvola : ThresholdMethod::Otsu, 0};
    EXPECT_EQ(ink, MakeInk(page, same)) << c.darkest;
  }
}

TEST(LightUnevenness, IsNoneForPagesOfOneLevelOrEvenPaper) {
  EXPECT_EQ(LightUnevenness(ColourBitmap()), 0);
  EXPECT_EQ(LightUnevenness(ColourBitmap(50, 40, MakeRgb(128, 128, 128))), 0);
  EXPECT_LT(LightUnevenness(LitPage(300, 200, 1.0, 4)), 0.05);
  // A blank page under uneven light holds no ink, and Auto finds none.
  ColourBitmap blank(200, 100);
  // The grey falls from 255 at the left to 156 at the right. One global level would turn the
  // darker side into ink, while each small neighbourhood is nearly flat.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) blank.setPixel(x, y, MakeRgb(255 - x / 2, 255 - x / 2, 255 - x / 2));
  ThresholdReport report;
  const MonoBitmap ink = MakeInk(blank, {ThresholdMethod::Auto, 0}, &report);
  EXPECT_EQ(report.method, ThresholdMethod::Sauvola);
  EXPECT_FALSE(ink.hasInk());
}

}  // namespace
}  // namespace zor
