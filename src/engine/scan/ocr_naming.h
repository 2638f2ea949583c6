#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/picture.h"
#include "engine/core/ocr_reader.h"
#include "engine/scan/text_segmentation.h"

namespace zor {

// Names for the glyphs found on a page, proposed by what a text reader
// (OCR) reads there. The reader's symbol boxes are rough (its line
// recogniser places characters only approximately along the line), so
// glyphs and symbols are paired word by word, in order along the line,
// rather than by box alone.

// How the symbols read over a glyph fit it.
enum class TOcrFit : std::uint8_t {
  Unread,  // no symbol over the glyph
  Single,  // one symbol over this glyph alone
  Broken,  // one symbol over this glyph and others: pieces of one character
  Merged,  // several symbols over this one glyph: characters that touch
};

// One glyph as read.
struct TGlyphReading {
  int glyph = -1;         // index into the glyphs given
  TRect box;              // the glyph's box, right and bottom exclusive
  std::string text;       // the symbols read over it (UTF-8), empty when unread
  float confidence = 0;   // the lowest confidence of those symbols, 0 .. 100
  TOcrFit fit = TOcrFit::Unread;
  char name = 0;          // A-Z, a-z or 0-9 when OCR names the glyph, else 0
};

struct TOcrNamingOptions {
  // A Single reading of one of A-Z, a-z, 0-9 names its glyph at or above
  // this confidence. Tesseract's line recogniser gives nearly every symbol
  // of a clean page more than 99; on poor scans its mistakes (c read as e,
  // v as V, specks as letters) mostly lie below 97 (bench/ocr_pages.py).
  float minConfidence = 97;
  // Reading stops once this many different characters are named: the
  // identification needs no more, and a page read whole costs seconds.
  int enoughNames = 40;
  // Text lines handed to the reader at once.
  int linesPerRead = 4;
  // Reading also stops after this many reads in a row that named no new
  // character: the rest of the page is unlikely to hold the missing ones.
  int staleReads = 4;
  // Only the glyphs whose centre lies inside this area (a selection) are
  // read; none: the whole page.
  std::optional<TRect> area;
  // The page's resolution for the reader, 0 when not known.
  int dpi = 0;
};

struct TOcrNaming {
  // Every glyph of the lines read, in the order of the glyphs given. Glyphs
  // far lower or higher than the others of their line (specks; ink of two
  // lines) are named by nothing, and lines of specks are not read at all.
  std::vector<TGlyphReading> readings;
  // Indices into readings of the glyphs to name, in glyph order: one per
  // character, the most typical in size of its named glyphs (nearest the
  // middle height and width of them, so that a heading's or a bold word's
  // gives way to the body text's), then the most confident, then the first.
  std::vector<int> picked;
  int linesRead = 0;   // text lines read (from the top) whose reading was used
  int lines = 0;       // text lines in the page (or the area)
};

// Pairs the symbols of one read with the glyphs at the given indices
// (all of them read in that read): a reading per index, in the given order.
// A glyph belongs to the word whose box (the union of its symbols' boxes)
// holds the glyph's centre. A word with as many glyphs as symbols pairs
// them one by one along the line; a pair names its glyph when the text is
// one of A-Z, a-z, 0-9, its confidence at least minConfidence, the two
// spans along the line overlap by half their union and the glyph is at
// least 0.45 of the symbol's height. Any other word is
// aligned by the overlap of the spans, as one symbol per glyph, one symbol
// over two or three glyphs (Broken), two or three symbols over one glyph
// (Merged), or a glyph or symbol left over, and names none of its glyphs:
// the reader's boxes are then shifted against its characters.
std::vector<TGlyphReading> MatchOcrSymbols(const std::vector<TSegmentedGlyph>& glyphs,
                                           const std::vector<int>& indices,
                                           const std::vector<TOcrSymbol>& symbols,
                                           float minConfidence);

// Reads the page (the glyphs' page, in the same pixel positions) a few
// text lines at a time, from the top, pairs what the reader reads with the
// glyphs and picks the glyphs to name, until enough characters are named,
// reading stops naming new ones, or the lines run out. Throws ZorError with
// the reader's message when the reader is not available.
TOcrNaming NameGlyphsByOcr(IOcrReader& reader, TOcrPage page,
                           const std::vector<TSegmentedGlyph>& glyphs,
                           const TOcrNamingOptions& options = {});
// The same with several readers (none null), each on a thread of its own
// reading the bands after the first reader's: faster, and the same outcome
// as with one reader. Each reader gets the page (SetPage) here.
TOcrNaming NameGlyphsByOcr(const std::vector<IOcrReader*>& readers, TOcrPage page,
                           const std::vector<TSegmentedGlyph>& glyphs,
                           const TOcrNamingOptions& options = {});

}  // namespace zor
