/*
 * Turns the ink boxes of computed characters into glyph proportions and writes them per font, for
 * one fresh computation or by drawing the whole catalogue again.
 */
#include "engine/generator/proportion_recorder.h"

#include "engine/core/errors.h"
#include "engine/recognition/proportion_file.h"

namespace zor {

TFontProportions ProportionsOf(const ComputedFont& computed) {
  TFontProportions p;
  for (int i = 0; i < kCharCount; ++i) {
    const CharacterOutcome& ch = computed.characters[std::size_t(i)];
    if (!ch.hasGlyph || !ch.hasInk) continue;
    // The box is inclusive, hence the + 1 for width and lower edge: with origin y 15, Top 100 and
    // Bottom 400 become 85 and 386.
    p.glyphs[std::size_t(i)] = {std::int16_t(ch.inkBox.Right - ch.inkBox.Left + 1),
                                std::int16_t(ch.inkBox.Top - ch.origin.y),
                                std::int16_t(ch.inkBox.Bottom + 1 - ch.origin.y)};
  }
  const TGlyphProportion& h = p.glyphs[std::size_t(CharIndex('H'))];
  if (h.present()) {
    p.capHeight = std::int16_t(h.height());
  } else {
    int sum = 0, n = 0;
    for (char c : {'E', 'I', 'L', 'T'})
      if (const TGlyphProportion& g = p.glyphs[std::size_t(CharIndex(c))]; g.present()) {
        sum += g.height();
        ++n;
      }
    // Integer division drops the fraction, and a font with none of these letters gets a cap height
    // of 0.
    p.capHeight = std::int16_t(n > 0 ? sum / n : 0);
  }
  return p;
}

bool RecordFontProportions(const TDatabase& db, std::int32_t font, const ComputedFont& computed) {
  try {
    WriteFontProportions(db, font, ProportionsOf(computed));
    return true;
  } catch (const ZorError&) {
    return false;
  }
}

int RecordAllProportions(const TDatabase& db, IGlyphRasteriser& rasteriser,
                         const std::function<void(int done, int total)>& progress) {
  const std::vector<TFontEntry> entries = db.ReadFontEntries();
  int written = 0;
  for (std::size_t n = 0; n < entries.size(); ++n) {
    try {
      // The position in the catalogue list is the font number the record is written under.
      const ComputedFont computed = ComputeFontPatterns(entries[n], rasteriser, nullptr, std::int32_t(n));
      WriteFontProportions(db, std::int32_t(n), ProportionsOf(computed));
      ++written;
    } catch (const ZorError&) {
      // Not installed, or not writable: the font stays unknown.
    }
    // Called for fonts that failed too, so the count still reaches the total.
    if (progress) progress(int(n) + 1, int(entries.size()));
  }
  return written;
}

}  // namespace zor
