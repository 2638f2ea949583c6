/*
 * Draws each indexed character of a font on a 1-bit surface, finds its ink, counts cells in the
 * squared ink box and stores the counts as pattern records. ComputeFontPatterns does the drawing
 * and touches no database; its result is marked complete only if no abort came. StoreFontPatterns
 * takes such a result and, under the write lock, writes log and records first, then proportions,
 * catalogue entry and twin groups. GenerateFont joins the two halves under one lock.
 */
#include "engine/generator/pattern_generator.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "engine/core/errors.h"
#include "engine/database/font_entry.h"
#include "engine/generator/database_creation.h"
#include "engine/generator/proportion_recorder.h"
#include "engine/generator/twin_finder.h"

namespace zor {

namespace {

// The origin rule: centred by advance width plus 5, truncating toward zero.
int OriginX(int surfaceSize, int width) { return (surfaceSize - width) / 2 + 5; }

// Moves the origin so that ink touching or crossing an edge comes off it.
bool Reposition(const TRect& box, int size, TPoint& origin) {
  // Every test reads the box as measured, not as shifted by the tests before it. Ink starting at
  // column 0 moves the origin by 1 - 0 = 1, so it then starts at column 1.
  bool moved = false;
  if (box.Left <= 0) { origin.x += 1 - box.Left; moved = true; }
  if (box.Top <= 0) { origin.y += 1 - box.Top; moved = true; }
  if (box.Right >= size) { origin.x -= box.Right - size + 1; moved = true; }
  if (box.Bottom >= size) { origin.y -= box.Bottom - size + 1; moved = true; }
  return moved;
}

// Exactly the boxes that Reposition would leave alone.
bool Fits(const TRect& box, int size) {
  return box.Left > 0 && box.Top > 0 && box.Right < size && box.Bottom < size;
}

// Generates one character at a time for a font already selected on the rasteriser. It keeps
// references to the entry and the rasteriser, so both must outlive it, and reuses one surface for
// all characters to save clearing it whole each time.
class CharacterGenerator {
 public:
  CharacterGenerator(const TFontEntry& entry, IGlyphRasteriser& r, IGeneratorStatus* status,
                     std::int32_t fontNumber)
      : entry_(entry), r_(r), status_(status), fontNumber_(fontNumber),
        surface_(kGeneratorSurfaceSize, kGeneratorSurfaceSize) {}

  CharacterOutcome Generate(char c) {
    CharacterOutcome out;
    out.character = c;
    const std::string text(1, c);
    int size = kGeneratorSurfaceSize;
    Status(c, size, "");
    // A character the font lacks would be drawn with some other glyph; it
    // gets a record that matches nothing instead.
    if (!r_.HasGlyph(c)) return out;
    out.hasGlyph = true;
    const int width = r_.TextWidth(text);

    // Nothing drawn, as for a blank: the outcome keeps its default counts.
    if (!DrawAndMeasure(surface_, c, size, width, true, out)) return out;
    // Still off the surface after the one repositioning, so the character is drawn afresh on a
    // larger one. That surface is local and is not shown to the status.
    if (!Fits(out.inkBox, size)) {
      size = kGeneratorLargeSurfaceSize;
      out.surfaceSize = size;
      Status(c, size, "");
      MonoBitmap large(size, size);
      if (!DrawAndMeasure(large, c, size, width, false, out)) return out;
      // Too large even here is only noted for the log; the cells are counted all the same.
      if (!Fits(out.inkBox, size))
        out.errorLine = std::string(kLogTooLarge) + "\"" + c + "\"";
      Count(large, out);
      return out;
    }
    Count(surface_, out);
    return out;
  }

 private:
  void Status(char c, int size, const std::string& message) {
    if (status_) status_->ShowStatus(GeneratorStatusText(entry_.Name, c, fontNumber_, size, message));
  }

  // Fills the surface white and draws. Only ink is ever drawn, so the rows
  // of the last ink box found on the surface are the only ones to clear.
  void Draw(MonoBitmap& surface, const std::string& text, TPoint at, bool shown) {
    // Only surface_ has its inked rows tracked; any other surface is cleared whole.
    if (&surface == &surface_) {
      if (dirtyTop_ <= dirtyBottom_)
        std::fill(surface.row(dirtyTop_), surface.row(dirtyBottom_) + surface.wordsPerRow(), MonoBitmap::Word(0));
      // Set to the whole height before drawing, so that if FindInk never follows, the next Draw
      // still clears everything.
      dirtyTop_ = 0;  // unknown until the ink box is found
      dirtyBottom_ = surface.height() - 1;
    } else {
      surface.fill(false);
    }
    r_.DrawText(surface, at.x, at.y, text);
    if (shown && status_) status_->ShowSurface(surface);
  }

  bool FindInk(const MonoBitmap& surface, TRect& box) {
    const bool found = RawInkBox(surface, box);
    if (&surface == &surface_) {
      // Without ink the range is made empty (1 to 0), and the next Draw has nothing to clear.
      dirtyTop_ = found ? box.Top : 1;
      dirtyBottom_ = found ? box.Bottom : 0;
    }
    return found;
  }

  // Draws at the centred origin, repositions once when ink touches an edge,
  // and leaves the ink box in out. False when nothing was drawn.
  bool DrawAndMeasure(MonoBitmap& surface, char c, int size, int width, bool shown,
                      CharacterOutcome& out) {
    const std::string text(1, c);
    // A 100 pixel wide character on a 300 pixel surface starts at (300 - 100) / 2 + 5 = 105.
    out.origin = {OriginX(size, width), kGeneratorOriginY};
    out.moved = false;
    Draw(surface, text, out.origin, shown);
    if (!FindInk(surface, out.inkBox)) return false;
    // Moves the origin only; the ink itself moves when it is redrawn below. There is no second
    // try, so the caller must look at the fit again.
    out.moved = Reposition(out.inkBox, size, out.origin);
    if (out.moved) {
      Status(c, size, kStatusNewPosition);
      Draw(surface, text, out.origin, shown);
      if (!FindInk(surface, out.inkBox)) return false;
    }
    out.hasInk = true;
    out.fits = Fits(out.inkBox, size);
    return true;
  }

  // Squares a copy of the box, so that out.inkBox keeps the true extent of the ink.
  static void Count(const MonoBitmap& surface, CharacterOutcome& out) {
    TRect box = out.inkBox;
    SquareBox(box);
    out.counts = CountCells(surface, box);
  }

  const TFontEntry& entry_;
  IGlyphRasteriser& r_;
  IGeneratorStatus* status_;
  std::int32_t fontNumber_;
  MonoBitmap surface_;
  // Rows of surface_ that may hold ink (none when top > bottom).
  int dirtyTop_ = 1;
  int dirtyBottom_ = 0;
};

// The name in the form the catalogue keeps it, so that a lookup compares like with like.
std::string StoredName(const std::string& name) { return StoredFontEntry(TFontEntry{name}).Name; }

}  // namespace

// For example: Sans "A" Index:12 Bitmap:300, followed by a blank and the message, which may be
// empty.
std::string GeneratorStatusText(const std::string& name, char c, std::int32_t fontNumber,
                                int surfaceSize, const std::string& message) {
  return name + " \"" + c + "\"" + " Index:" + std::to_string(fontNumber) + " Bitmap:" +
         std::to_string(surfaceSize) + " " + message;
}

// Any style other than '1', '2' or '3' is drawn as the plain ' '.
char DrawingStyle(char style) {
  return (style == '1' || style == '2' || style == '3') ? style : ' ';
}

// All four edges of the box are inclusive. Without ink it returns false and leaves box as it was.
bool RawInkBox(const MonoBitmap& bitmap, TRect& box) {
  const int words = bitmap.wordsPerRow();
  auto rowHasInk = [&](int y) {
    const MonoBitmap::Word* row = bitmap.row(y);
    MonoBitmap::Word any = 0;
    for (int i = 0; i < words; ++i) any |= row[i];
    return any != 0;
  };
  // The first and the last inked row from either end, then the union of the
  // rows between them gives the columns: one pass, no per-word branches.
  int top = 0;
  while (top < bitmap.height() && !rowHasInk(top)) ++top;
  if (top == bitmap.height()) return false;
  // This search needs no bounds check: row top has ink and stops it at the latest. The same ink
  // ends both column searches below.
  int bottom = bitmap.height() - 1;
  while (!rowHasInk(bottom)) --bottom;
  std::vector<MonoBitmap::Word> ink(static_cast<std::size_t>(words), 0);
  for (int y = top; y <= bottom; ++y) {
    const MonoBitmap::Word* row = bitmap.row(y);
    for (int i = 0; i < words; ++i) ink[std::size_t(i)] |= row[i];
  }
  int first = 0;
  while (ink[std::size_t(first)] == 0) ++first;
  int last = words - 1;
  while (ink[std::size_t(last)] == 0) --last;
  // Bit 0 is the leftmost pixel of a 64-pixel word. If the first inked word is 1 with lowest bit
  // 3, Left is 64 + 3 = 67; if the last is 2 with highest bit 10, Right is 128 + 63 - 53 = 138.
  box = {first * 64 + std::countr_zero(ink[std::size_t(first)]), top,
         last * 64 + 63 - std::countl_zero(ink[std::size_t(last)]), bottom};
  return true;
}

ComputedFont ComputeFontPatterns(const TFontEntry& entry, IGlyphRasteriser& rasteriser,
                                 IGeneratorStatus* status, std::int32_t fontNumber) {
  ComputedFont font;
  font.entry = entry;
  // Drawing with a substitute would store another font's shapes under this name.
  if (!rasteriser.SelectFont(entry.Name, DrawingStyle(entry.Style),
                             FontSize{FontSize::Kind::CellHeight, kGeneratorCellHeight}))
    throw ZorError("The font \"" + EntryTitle(entry) + "\" is not installed; nothing was generated");
  // Given font.entry and not the parameter, though both live long enough; the status lines take
  // the name from it.
  CharacterGenerator generator(font.entry, rasteriser, status, fontNumber);
  for (int i = 0; i < kCharCount; ++i) {
    const char c = IndexChar(i);
    font.characters[std::size_t(i)] = generator.Generate(c);
    if (status) {
      status->CharacterDone(c);
      // An abort, even after the last character, returns with complete still unset, and the
      // storing functions refuse such a result.
      if (status->AbortRequested()) return font;
    }
  }
  font.complete = true;
  return font;
}

std::vector<std::string> FontLogLines(const TFontEntry& entry, bool isNew, std::int32_t number,
                                      const ComputedFont& computed) {
  std::vector<std::string> lines{EntryTitle(entry) + "  " + (isNew ? kLogNewFont : kLogKnownFont) +
                                 "  Idx=" + std::to_string(number)};
  for (const CharacterOutcome& ch : computed.characters)
    if (!ch.errorLine.empty()) lines.push_back(ch.errorLine);
  return lines;
}

// Record i belongs to IndexChar(i), the order in which ComputeFontPatterns filled the characters.
std::array<PatternRecord, kCharCount> FontRecords(const ComputedFont& computed) {
  if (!computed.complete) throw ZorError("The patterns of a font are incomplete and were not stored");
  std::array<PatternRecord, kCharCount> records;
  for (std::size_t i = 0; i < records.size(); ++i) records[i] = EncodeCounts(computed.characters[i].counts);
  return records;
}

void WriteFontPatterns(TDatabase& db, TPatternRecordWriter& writer, const TFontEntry& entry, bool isNew,
                       std::int32_t number, const ComputedFont& computed) {
  // Checked here ahead of FontRecords, whose own error cannot name the font.
  if (!computed.complete)
    throw ZorError("The patterns of \"" + EntryTitle(entry) + "\" are incomplete and were not stored");
  const std::array<PatternRecord, kCharCount> records = FontRecords(computed);
  AppendLogLines(db, FontLogLines(entry, isNew, number, computed));
  const int written = writer.Write(records, number);
  // Write returns how many records it stored, which is also the index of the first one that
  // failed: 5 means that IndexChar(5) is the character to name.
  if (written < kCharCount) {
    const char c = IndexChar(written);
    throw ZorError("Cannot write the pattern of \"" + std::string(1, c) + "\" to " + writer.FileName(written));
  }
}

std::int32_t StoreFontPatterns(TDatabase& db, TFontEntry entry, const ComputedFont& computed,
                               const TDatabaseWriteLock& held) {
  RequireWriteLock(db, held);
  if (!computed.complete)
    throw ZorError("The patterns of \"" + EntryTitle(entry) + "\" are incomplete and were not stored");
  // This and the log check come before the first write, so a refusal here leaves the database as
  // it was.
  RequireCountsFormPatterns(db);
  RequireUsableLog(db);
  entry.Name = StoredName(entry.Name);
  // With false this only looks the font up; the call with true further down enters it.
  std::int32_t number = db.FindFontEntry(entry, false);
  const bool isNew = number < 0;
  if (isNew)
    number = db.FontCount();
  else
    entry = db.ReadFontEntry(number);

  {
    // The inner block destroys the writer before the proportions and the catalogue are touched.
    TPatternRecordWriter writer(db, PatternForm::Counts);
    WriteFontPatterns(db, writer, entry, isNew, number, computed);
  }
  RecordFontProportions(db, number, computed);
  // The catalogue entry comes after the records: if writing them throws, a new font is not listed
  // and the catalogue never points at missing patterns. The number returned must be the one the
  // records were written under.
  const std::int32_t catalogued = db.FindFontEntry(entry, true);
  if (catalogued != number)
    throw ZorError("Cannot enter \"" + EntryTitle(entry) + "\" in the catalogue " +
                   db.CatalogueFileName() + " as font " + std::to_string(number));
  AppendLogLine(db, "");
  // Runs last, when the font is already catalogued.
  UpdateTwinGroups(db, held);
  return number;
}

std::int32_t StoreFontPatterns(TDatabase& db, TFontEntry entry, const ComputedFont& computed,
                               const WriteLockPolicy& policy) {
  // Held until the call below has returned, so the font number cannot be taken by another holder
  // of the lock between lookup and entry.
  const TDatabaseWriteLock lock = TDatabaseWriteLock::Acquire(db.DataDirectory(), policy);
  return StoreFontPatterns(db, std::move(entry), computed, lock);
}

std::int32_t GenerateFont(TDatabase& db, TFontEntry entry, IGlyphRasteriser& rasteriser,
                          IGeneratorStatus* status, const WriteLockPolicy& policy) {
  // Taken before the drawing starts and kept through the storing.
  const TDatabaseWriteLock lock = TDatabaseWriteLock::Acquire(db.DataDirectory(), policy);
  return GenerateFont(db, std::move(entry), rasteriser, status, lock);
}

std::int32_t GenerateFont(TDatabase& db, TFontEntry entry, IGlyphRasteriser& rasteriser,
                          IGeneratorStatus* status, const TDatabaseWriteLock& held) {
  RequireWriteLock(db, held);
  // Tested before the drawing too, so that an unusable log is reported without first rendering the
  // whole font.
  RequireUsableLog(db);
  // The number only labels the status line here; storing looks it up again.
  TFontEntry key = entry;
  // Only the lookup key gets the stored form of the name; the rasteriser is asked for the name as
  // given.
  key.Name = StoredName(key.Name);
  std::int32_t number = db.FindFontEntry(key, false);
  if (number < 0) number = db.FontCount();
  const ComputedFont computed = ComputeFontPatterns(entry, rasteriser, status, number);
  // Aborted: -1 is returned and nothing has been written.
  if (!computed.complete) return -1;
  return StoreFontPatterns(db, entry, computed, held);
}

}  // namespace zor
