#include "engine/scan/ocr_naming.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/errors.h"

namespace zor {
namespace {

// Glyphs of one line of height 20 at y 100, each given by its span along the line.
struct GlyphSpan {
  int x1, x2;
};
std::vector<TSegmentedGlyph> LineOfGlyphs(const std::vector<GlyphSpan>& spans, int top = 100, int line = 0) {
  std::vector<TSegmentedGlyph> out;
  for (const auto& s : spans) {
    TSegmentedGlyph g;
    g.box = {s.x1, top, s.x2, top + 20};
    g.line = line;
    out.push_back(g);
  }
  return out;
}

// A symbol of a word, read over the span, as tall as the line.
TOcrSymbol Sym(const char* text, int x1, int x2, int word, float confidence = 99, int top = 100) {
  TOcrSymbol s;
  s.box = {x1, top - 2, x2, top + 22};
  s.text = text;
  s.confidence = confidence;
  s.word = word;
  return s;
}

std::vector<int> All(std::size_t n) {
  std::vector<int> out;
  for (int k = 0; k < int(n); ++k) out.push_back(k);
  return out;
}

std::string Names(const std::vector<TGlyphReading>& readings) {
  std::string out;
  for (const auto& r : readings) out += r.name ? r.name : '-';
  return out;
}

TEST(MatchOcrSymbols, NamesWordsReadGlyphByGlyph) {
  const struct {
    const char* what;
    std::vector<GlyphSpan> glyphs;
    std::vector<TOcrSymbol> symbols;
    const char* names;
  } cases[] = {
      {"exact boxes", {{10, 20}, {22, 30}, {32, 44}}, {Sym("a", 10, 20, 0), Sym("b", 22, 30, 0), Sym("C", 32, 44, 0)},
       "abC"},
      // The reader's boxes are rough; in order, one per glyph, they still pair.
      {"rough boxes", {{10, 20}, {22, 30}, {32, 44}}, {Sym("a", 8, 19, 0), Sym("b", 21, 31, 0), Sym("7", 31, 42, 0)},
       "ab7"},
      {"two words", {{10, 20}, {22, 30}, {50, 60}}, {Sym("a", 10, 20, 0), Sym("b", 22, 30, 0), Sym("c", 50, 60, 1)},
       "abc"},
      // Spans that overlap by less than half their union name nothing.
      {"symbol too far off", {{10, 20}, {22, 30}}, {Sym("a", 10, 20, 0), Sym("b", 27, 40, 0)}, "a-"},
      {"below the confidence", {{10, 20}, {22, 30}}, {Sym("a", 10, 20, 0, 89.9f), Sym("b", 22, 30, 0, 90)}, "-b"},
      {"not a letter or digit", {{10, 20}, {22, 30}, {32, 36}}, {Sym("a", 10, 20, 0), Sym("\xc3\xa9", 22, 30, 0),
                                                                  Sym(",", 32, 36, 0)},
       "a--"},
      {"two characters in one symbol", {{10, 30}}, {Sym("fi", 10, 30, 0)}, "-"},
      {"glyph outside every word", {{10, 20}, {80, 90}}, {Sym("a", 10, 20, 0)}, "a-"},
  };
  // A speck under a symbol three times its height names nothing.
  {
    auto glyphs = LineOfGlyphs({{10, 20}, {22, 30}});
    glyphs[1].box.Top = glyphs[1].box.Bottom - 7;
    EXPECT_EQ(Names(MatchOcrSymbols(glyphs, All(2), {Sym("a", 10, 20, 0), Sym("e", 22, 30, 0)}, 90)), "a-");
  }
  for (const auto& c : cases) {
    const auto glyphs = LineOfGlyphs(c.glyphs);
    const auto readings = MatchOcrSymbols(glyphs, All(glyphs.size()), c.symbols, 90);
    ASSERT_EQ(readings.size(), glyphs.size()) << c.what;
    EXPECT_EQ(Names(readings), c.names) << c.what;
    for (std::size_t k = 0; k < readings.size(); ++k) {
      EXPECT_EQ(readings[k].glyph, int(k));
      EXPECT_EQ(readings[k].box, glyphs[k].box);
    }
  }
}

TEST(MatchOcrSymbols, KeepsWhatWasReadOverGlyphsItDoesNotName) {
  const auto glyphs = LineOfGlyphs({{10, 20}, {22, 30}, {40, 44}, {90, 95}});
  const auto readings =
      MatchOcrSymbols(glyphs, All(4), {Sym("a", 10, 20, 0, 42), Sym("b", 22, 30, 0), Sym(".", 40, 44, 0, 97)}, 90);
  EXPECT_EQ(readings[0].text, "a");
  EXPECT_FLOAT_EQ(readings[0].confidence, 42);
  EXPECT_EQ(readings[0].fit, TOcrFit::Single);
  EXPECT_EQ(readings[2].text, ".");
  EXPECT_EQ(readings[2].fit, TOcrFit::Single);
  EXPECT_EQ(readings[3].text, "");
  EXPECT_EQ(readings[3].fit, TOcrFit::Unread);
}

TEST(MatchOcrSymbols, AWordWithMoreOrFewerSymbolsThanGlyphsNamesNone) {
  {
    // "rn" read over one glyph (touching letters), then "o" and "x".
    const auto glyphs = LineOfGlyphs({{10, 30}, {32, 48}, {52, 62}});
    const std::vector<TOcrSymbol> symbols = {Sym("r", 10, 19, 0, 97), Sym("n", 20, 30, 0, 95), Sym("o", 32, 48, 0),
                                             Sym("x", 52, 62, 0)};
    const auto readings = MatchOcrSymbols(glyphs, All(3), symbols, 90);
    EXPECT_EQ(Names(readings), "---");
    EXPECT_EQ(readings[0].fit, TOcrFit::Merged);
    EXPECT_EQ(readings[0].text, "rn");
    EXPECT_FLOAT_EQ(readings[0].confidence, 95);
    EXPECT_EQ(readings[1].fit, TOcrFit::Single);
    EXPECT_EQ(readings[1].text, "o");
    EXPECT_EQ(readings[2].text, "x");
  }
  {
    // A "u" broken into two pieces between "a" and "c".
    const auto glyphs = LineOfGlyphs({{10, 20}, {22, 26}, {27, 32}, {34, 44}});
    const std::vector<TOcrSymbol> symbols = {Sym("a", 10, 20, 0), Sym("u", 22, 32, 0), Sym("c", 34, 44, 0)};
    const auto readings = MatchOcrSymbols(glyphs, All(4), symbols, 90);
    EXPECT_EQ(Names(readings), "----");
    EXPECT_EQ(readings[1].fit, TOcrFit::Broken);
    EXPECT_EQ(readings[2].fit, TOcrFit::Broken);
    EXPECT_EQ(readings[1].text, "u");
    EXPECT_EQ(readings[2].text, "u");
    EXPECT_EQ(readings[0].fit, TOcrFit::Single);
  }
}

TEST(MatchOcrSymbols, AsManySymbolsAsGlyphsNameOnlyWhereTheSpansAgree) {
  // Touching "rn" and a broken "o" in one word give as many glyphs as
  // symbols, paired out of step: only "x" lies where it was read.
  const auto glyphs = LineOfGlyphs({{10, 30}, {32, 40}, {41, 48}, {52, 62}});
  const std::vector<TOcrSymbol> symbols = {Sym("r", 10, 19, 0), Sym("n", 20, 30, 0), Sym("o", 32, 48, 0),
                                           Sym("x", 52, 62, 0)};
  EXPECT_EQ(Names(MatchOcrSymbols(glyphs, All(4), symbols, 90)), "---x");
}

TEST(MatchOcrSymbols, ALigatureThatShiftsTheReadersBoxesNamesNothing) {
  // "office" set with an "ffi" ligature: 4 glyphs, 6 symbols. The reader
  // hands its piece boxes out in order and makes up the rest, so "f" gets
  // the ligature's box and "c" the box of "e"'s neighbour.
  const auto glyphs = LineOfGlyphs({{10, 20}, {21, 45}, {46, 54}, {55, 64}});
  const std::vector<TOcrSymbol> symbols = {Sym("o", 10, 20, 0), Sym("f", 21, 45, 0), Sym("f", 40, 45, 0),
                                           Sym("i", 44, 46, 0), Sym("c", 46, 54, 0), Sym("e", 55, 64, 0)};
  EXPECT_EQ(Names(MatchOcrSymbols(glyphs, All(4), symbols, 90)), "----");
}

TEST(MatchOcrSymbols, GlyphsJoinTheWordOfTheirOwnLine) {
  // Two lines; the reader's word boxes of the upper line reach down into the lower one.
  auto glyphs = LineOfGlyphs({{10, 20}, {22, 30}}, 100, 0);
  const auto lower = LineOfGlyphs({{12, 22}, {24, 32}}, 130, 1);
  glyphs.insert(glyphs.end(), lower.begin(), lower.end());
  std::vector<TOcrSymbol> symbols = {Sym("a", 10, 20, 0), Sym("b", 22, 30, 0), Sym("c", 12, 22, 1, 99, 130),
                                     Sym("d", 24, 32, 1, 99, 130)};
  symbols[1].box.Bottom = 134;
  symbols[2].line = symbols[3].line = 1;
  EXPECT_EQ(Names(MatchOcrSymbols(glyphs, All(4), symbols, 90)), "abcd");
  // The readings come in the order of the indices given.
  const auto backwards = MatchOcrSymbols(glyphs, {3, 2, 1, 0}, symbols, 90);
  EXPECT_EQ(Names(backwards), "dcba");
  EXPECT_EQ(backwards[0].glyph, 3);
  EXPECT_EQ(backwards[0].box, glyphs[3].box);
}

// A page of lines of glyphs 20 wide, each glyph read as the text's
// character at it. Records what it was asked.
class FakeReader : public IOcrReader {
 public:
  FakeReader(std::vector<TOcrSymbol> page, bool available = true)
      : page_(std::move(page)), available_(available) {}
  bool Available() const override { return available_; }
  std::string UnavailableMessage() const override { return available_ ? "" : "install tesseract-ocr-eng"; }
  void SetPage(TOcrPage page, int dpi) override {
    pageWidth = page.width();
    this->dpi = dpi;
    ++pagesSet;
  }
  std::vector<TOcrSymbol> Read(const TRect* area, TOcrLayout layout) override {
    EXPECT_EQ(layout, TOcrLayout::Block);
    EXPECT_GT(pagesSet, 0);
    areas.push_back(*area);
    std::vector<TOcrSymbol> out;
    for (const auto& s : page_) {
      const int cx = (s.box.Left + s.box.Right) / 2, cy = (s.box.Top + s.box.Bottom) / 2;
      if (cx >= area->Left && cx < area->Right && cy >= area->Top && cy < area->Bottom) out.push_back(s);
    }
    return out;
  }
  std::vector<TRect> areas;
  int pagesSet = 0;
  int pageWidth = 0;
  int dpi = -1;

 private:
  std::vector<TOcrSymbol> page_;
  bool available_;
};

// Lines 40 apart, a glyph every 25 pixels, one word per line; confidence
// per character from the table (99 when not listed).
struct TextPage {
  std::vector<TSegmentedGlyph> glyphs;
  std::vector<TOcrSymbol> symbols;
  Picture picture{MonoBitmap(1000, 1000)};
};
TextPage MakeTextPage(const std::vector<std::string>& lines, const std::vector<std::vector<float>>& confidence = {}) {
  TextPage p;
  for (int l = 0; l < int(lines.size()); ++l)
    for (int k = 0; k < int(lines[std::size_t(l)].size()); ++k) {
      const int x = 20 + 25 * k, y = 20 + 40 * l;
      TSegmentedGlyph g;
      g.box = {x, y, x + 20, y + 20};
      g.line = l;
      p.glyphs.push_back(g);
      const float c = std::size_t(l) < confidence.size() && std::size_t(k) < confidence[std::size_t(l)].size()
                          ? confidence[std::size_t(l)][std::size_t(k)]
                          : 99;
      TOcrSymbol s = Sym(std::string(1, lines[std::size_t(l)][std::size_t(k)]).c_str(), x, x + 20, l, c, y);
      s.line = l;
      p.symbols.push_back(s);
    }
  return p;
}

std::string PickedNames(const TOcrNaming& n) {
  std::string out;
  for (int p : n.picked) out += n.readings[std::size_t(p)].name;
  return out;
}

TEST(NameGlyphsByOcr, AnUnavailableReaderIsReportedWithItsMessage) {
  const TextPage page = MakeTextPage({"abc"});
  FakeReader reader(page.symbols, false);
  try {
    NameGlyphsByOcr(reader, page.picture, page.glyphs);
    FAIL() << "no error";
  } catch (const ZorError& e) {
    EXPECT_STREQ(e.what(), "install tesseract-ocr-eng");
  }
  EXPECT_TRUE(reader.areas.empty());
}

TEST(NameGlyphsByOcr, PicksTheMostConfidentGlyphOfEachCharacter) {
  const TextPage page = MakeTextPage({"abca", "bxa"}, {{95, 99, 80, 97}, {99.5f, 99, 99}});
  FakeReader reader(page.symbols);
  TOcrNamingOptions options;
  options.dpi = 150;
  const TOcrNaming n = NameGlyphsByOcr(reader, page.picture, page.glyphs, options);
  EXPECT_EQ(reader.dpi, 150);
  EXPECT_EQ(reader.pageWidth, 1000);
  ASSERT_EQ(n.readings.size(), page.glyphs.size());
  for (std::size_t k = 0; k < n.readings.size(); ++k) EXPECT_EQ(n.readings[k].glyph, int(k));
  // "c" (80) is below the confidence; "a" is best at 99 on line 1, "b" at
  // 99.5 there too; "x" once. In glyph order.
  EXPECT_EQ(std::string(n.readings[2].text), "c");
  EXPECT_EQ(n.readings[2].name, 0);
  EXPECT_EQ(n.picked, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(PickedNames(n), "bxa");
  EXPECT_EQ(n.lines, 2);
  EXPECT_EQ(n.linesRead, 2);
}

TEST(NameGlyphsByOcr, PicksTheGlyphOfTheUsualSizeBeforeAMoreConfidentOdd) {
  // Three "a": the most confident 30 high (a heading's, a bold one), two of
  // the usual 20, the second of them more confident.
  TextPage page = MakeTextPage({"abcd", "aefa"}, {{99.5f}, {98, 99, 99, 99}});
  page.glyphs[0].box.Bottom += 10;
  FakeReader reader(page.symbols);
  const TOcrNaming n = NameGlyphsByOcr(reader, page.picture, page.glyphs);
  EXPECT_EQ(PickedNames(n), "bcdefa");
  EXPECT_EQ(n.picked.back(), 7);
}

TEST(NameGlyphsByOcr, EqualConfidencesPickTheFirstGlyph) {
  const TextPage page = MakeTextPage({"aa", "a"});
  FakeReader reader(page.symbols);
  const TOcrNaming n = NameGlyphsByOcr(reader, page.picture, page.glyphs);
  EXPECT_EQ(n.picked, (std::vector<int>{0}));
}

TEST(NameGlyphsByOcr, StopsReadingOnceEnoughCharactersAreNamed) {
  const TextPage page = MakeTextPage({"abc", "def", "ghi", "jkl", "mno", "pqr"});
  FakeReader reader(page.symbols);
  TOcrNamingOptions options;
  options.linesPerRead = 2;
  options.enoughNames = 7;
  const TOcrNaming n = NameGlyphsByOcr(reader, page.picture, page.glyphs, options);
  // Two lines a read: after the second read 12 are named.
  EXPECT_EQ(reader.areas.size(), 2u);
  EXPECT_EQ(n.linesRead, 4);
  EXPECT_EQ(n.lines, 6);
  EXPECT_EQ(PickedNames(n), "abcdefghijkl");
  EXPECT_EQ(n.readings.size(), 12u);
}

TEST(NameGlyphsByOcr, StopsWhenReadsNoLongerNameNewCharacters) {
  const TextPage page = MakeTextPage({"abc", "cab", "bca", "abc", "xyz"});
  FakeReader reader(page.symbols);
  TOcrNamingOptions options;
  options.linesPerRead = 1;
  options.staleReads = 2;
  const TOcrNaming n = NameGlyphsByOcr(reader, page.picture, page.glyphs, options);
  EXPECT_EQ(reader.areas.size(), 3u);
  EXPECT_EQ(PickedNames(n), "abc");
  options.staleReads = 4;
  EXPECT_EQ(PickedNames(NameGlyphsByOcr(reader, page.picture, page.glyphs, options)), "abcxyz");
}

TEST(NameGlyphsByOcr, ReadsBandsOfLinesWithPaperAroundButNotIntoTheNeighbours) {
  TextPage page = MakeTextPage({"ab", "cd", "ef", "gh", "ij"});
  // Lines at y 20, 60, 100, 140, 180, each 34 high: 6 pixels apart.
  for (auto& g : page.glyphs) g.box.Bottom += 14;
  FakeReader reader(page.symbols);
  TOcrNamingOptions options;
  options.linesPerRead = 2;
  options.staleReads = 10;
  NameGlyphsByOcr(reader, page.picture, page.glyphs, options);
  // Half a line of paper (17) around, less where a neighbour is nearer.
  ASSERT_EQ(reader.areas.size(), 3u);
  EXPECT_EQ(reader.areas[0], (TRect{3, 3, 82, 100}));
  EXPECT_EQ(reader.areas[1], (TRect{3, 94, 82, 180}));
  EXPECT_EQ(reader.areas[2], (TRect{3, 174, 82, 231}));
}

TEST(NameGlyphsByOcr, AnAreaReadsOnlyTheGlyphsInsideIt) {
  const TextPage page = MakeTextPage({"abcd", "efgh", "ijkl"});
  FakeReader reader(page.symbols);
  TOcrNamingOptions options;
  // The middle two glyphs of the first two lines.
  options.area = TRect{40, 15, 95, 85};
  const TOcrNaming n = NameGlyphsByOcr(reader, page.picture, page.glyphs, options);
  EXPECT_EQ(PickedNames(n), "bcfg");
  EXPECT_EQ(n.lines, 2);
  for (const TRect& a : reader.areas) {
    EXPECT_GE(a.Left, 40);
    EXPECT_GE(a.Top, 15);
    EXPECT_LE(a.Right, 95);
    EXPECT_LE(a.Bottom, 85);
  }
}

TEST(NameGlyphsByOcr, SpecksAndGlyphsOfTwoLinesAreNotNamed) {
  TextPage page = MakeTextPage({"abcdefgh", "ijklmnop", "qrstuvwx"});
  // On line 0 a glyph 4 high and one 60 high (ink of the lines above and
  // below); line 2 all specks 2 high, as the reader reads noise.
  page.glyphs[2].box.Top = page.glyphs[2].box.Bottom - 4;
  page.glyphs[5].box.Top -= 20;
  page.glyphs[5].box.Bottom += 20;
  for (std::size_t k = 16; k < 24; ++k) page.glyphs[k].box.Bottom = page.glyphs[k].box.Top + 2;
  FakeReader reader(page.symbols);
  TOcrNamingOptions options;
  options.linesPerRead = 1;
  const TOcrNaming n = NameGlyphsByOcr(reader, page.picture, page.glyphs, options);
  EXPECT_EQ(PickedNames(n), "abdeghijklmnop");
  EXPECT_EQ(n.lines, 2);
  EXPECT_EQ(reader.areas.size(), 2u);
}

TEST(NameGlyphsByOcr, LinesOfSpecksAreSkippedEvenWhenTheyOutnumberTheText) {
  TextPage page = MakeTextPage({"x", "abcdefgh", "y", "z", "ijklmnop", "w", "v", "u"});
  for (auto& g : page.glyphs)
    if (g.line != 1 && g.line != 4) g.box = {g.box.Left, g.box.Top, g.box.Left + 2, g.box.Top + 2};
  FakeReader reader(page.symbols);
  TOcrNamingOptions options;
  options.linesPerRead = 1;
  const TOcrNaming n = NameGlyphsByOcr(reader, page.picture, page.glyphs, options);
  EXPECT_EQ(n.lines, 2);
  EXPECT_EQ(reader.areas.size(), 2u);
  EXPECT_EQ(PickedNames(n), "abcdefghijklmnop");
}

TEST(NameGlyphsByOcr, NoGlyphsNoReads) {
  const TextPage page = MakeTextPage({"abc"});
  FakeReader reader(page.symbols);
  const TOcrNaming n = NameGlyphsByOcr(reader, page.picture, {});
  EXPECT_TRUE(n.readings.empty());
  EXPECT_TRUE(n.picked.empty());
  EXPECT_EQ(n.lines, 0);
  EXPECT_TRUE(reader.areas.empty());
}

TEST(NameGlyphsByOcr, SeveralReadersReadAheadWithTheSameOutcomeAsOne) {
  const TextPage page = MakeTextPage({"abc", "abd", "aef", "bcd", "abc", "cde", "xyz", "abc", "uvw"});
  TOcrNamingOptions options;
  options.linesPerRead = 1;
  options.staleReads = 2;
  options.enoughNames = 8;
  FakeReader one(page.symbols);
  const TOcrNaming expected = NameGlyphsByOcr(one, page.picture, page.glyphs, options);
  EXPECT_EQ(PickedNames(expected), "abcdef");
  for (int count : {2, 3, 4, 12}) {
    std::vector<std::unique_ptr<FakeReader>> fakes;
    std::vector<IOcrReader*> readers;
    for (int k = 0; k < count; ++k) readers.push_back(fakes.emplace_back(new FakeReader(page.symbols)).get());
    const TOcrNaming n = NameGlyphsByOcr(readers, page.picture, page.glyphs, options);
    EXPECT_EQ(n.picked, expected.picked) << count;
    EXPECT_EQ(n.readings.size(), expected.readings.size()) << count;
    EXPECT_EQ(n.linesRead, expected.linesRead) << count;
    // Each reader got the page once, before its reads.
    for (const auto& f : fakes) EXPECT_EQ(f->pagesSet, f->areas.empty() ? 0 : 1);
  }
}

}  // namespace
}  // namespace zor
