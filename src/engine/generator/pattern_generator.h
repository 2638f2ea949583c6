#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/mono_bitmap.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/database/write_lock.h"
#include "engine/generator/generator_log.h"
#include "engine/generator/rasteriser.h"
#include "engine/core/char_index.h"
#include "engine/recognition/features.h"

namespace zor {

// The drawing surfaces and the size the characters are drawn at.
constexpr int kGeneratorSurfaceSize = 608;
constexpr int kGeneratorLargeSurfaceSize = 1824;
constexpr int kGeneratorCellHeight = 512;
constexpr int kGeneratorOriginY = 15;

// Log texts, written to info.txt as they stand.
inline constexpr const char* kLogNewFont = "(Neu)";
inline constexpr const char* kLogKnownFont = "(Überschreiben)";
inline constexpr const char* kLogTooLarge = "!!!  FEHLER  !!!  Buchstabe zu gross ";
inline constexpr const char* kStatusNewPosition = "new position";

// What the progress window of a generation shows. Every call comes from the
// thread that runs the generation; all have do-nothing defaults.
class IGeneratorStatus {
 public:
  virtual ~IGeneratorStatus() = default;
  // The status line (see GeneratorStatusText).
  virtual void ShowStatus(const std::string& text) { (void)text; }
  // The 608 surface after each drawing on it.
  virtual void ShowSurface(const MonoBitmap& surface) { (void)surface; }
  // After each character: the place to let the window process its messages.
  virtual void CharacterDone(char c) { (void)c; }
  // Asked after each character; true stops the generation (nothing is written).
  virtual bool AbortRequested() { return false; }
};

// name + " \"" + c + "\" Index:" + number + " Bitmap:" + size + " " + message.
std::string GeneratorStatusText(const std::string& name, char c, std::int32_t fontNumber,
                                int surfaceSize, const std::string& message);

// Style character as the drawing font takes it: '1', '2', '3', else regular.
char DrawingStyle(char style);

// How one character was produced, for the window and for checks.
struct CharacterOutcome {
  char character = ' ';
  bool hasGlyph = false;   // false: the font lacks it, the record is zero counts
  bool hasInk = false;     // false: nothing was drawn, the record is zero counts
  int surfaceSize = kGeneratorSurfaceSize;  // 608, or 1824 when it did not fit
  bool moved = false;      // redrawn at a corrected origin on the last surface used
  bool fits = false;       // ink box strictly inside the last surface
  TPoint origin;           // last origin drawn at
  TRect inkBox;            // inclusive ink box before squaring
  TFeatureCounts counts{}; // the pattern record, counts form
  std::string errorLine;   // the log line for a character too large, else empty
};

// The patterns of one font variant, computed without touching any file.
struct ComputedFont {
  TFontEntry entry;                                 // as given
  std::array<CharacterOutcome, kCharCount> characters{};  // by character index
  bool complete = false;                            // false when aborted
};

// Draws and measures the 62 characters "A".."Z", "a".."z", "0".."9" in the
// entry's font at a cell height of 512. fontNumber only feeds the status text.
// Throws ZorError (before any drawing) when the rasteriser has no such font.
// The rasteriser is used by this call alone while it runs.
ComputedFont ComputeFontPatterns(const TFontEntry& entry, IGlyphRasteriser& rasteriser,
                                 IGeneratorStatus* status, std::int32_t fontNumber = -1);

// Writes a complete computation into the database: looks the font up, logs
// its line, writes the 62 counts-form records (with each character's error
// line), enters a new font in the catalogue and logs an empty line. A known
// font keeps its catalogue record and number; then the twin groups are
// recomputed (TWINS.TXT). Returns the font number.
// Throws ZorError when a pattern record or the catalogue cannot be written,
// or when computed is incomplete. Holds the database's write lock while it
// writes, taken as policy says (throwing when another writer is at work and
// policy does not wait), or with held, the lock the caller holds.
std::int32_t StoreFontPatterns(TDatabase& db, TFontEntry entry, const ComputedFont& computed,
                               const WriteLockPolicy& policy = {});
std::int32_t StoreFontPatterns(TDatabase& db, TFontEntry entry, const ComputedFont& computed,
                               const TDatabaseWriteLock& held);

// The files of a computed font apart from its catalogue entry: logs the
// font's line (with "(Neu)" when isNew) and the error line of each character
// too large, and writes the 62 counts-form records at `number` through
// writer. Throws ZorError when a record cannot be written, or when computed
// is incomplete. The caller enters a new font in the catalogue afterwards.
void WriteFontPatterns(TDatabase& db, TPatternRecordWriter& writer, const TFontEntry& entry, bool isNew,
                       std::int32_t number, const ComputedFont& computed);
// What WriteFontPatterns logs, and the records it writes (throws ZorError
// when computed is incomplete), for callers that write several fonts at once.
std::vector<std::string> FontLogLines(const TFontEntry& entry, bool isNew, std::int32_t number,
                                      const ComputedFont& computed);
std::array<PatternRecord, kCharCount> FontRecords(const ComputedFont& computed);

// ComputeFontPatterns then StoreFontPatterns, under the database's write
// lock from before the computation (so a generation is not drawn in vain
// while another writer is at work): taken as policy says, or held by the
// caller. Returns the font number, or -1 when the status asked to abort
// (nothing is written then). Throws ZorError when the font cannot be found
// or another writer is at work, writing nothing.
std::int32_t GenerateFont(TDatabase& db, TFontEntry entry, IGlyphRasteriser& rasteriser,
                          IGeneratorStatus* status, const WriteLockPolicy& policy = {});
std::int32_t GenerateFont(TDatabase& db, TFontEntry entry, IGlyphRasteriser& rasteriser,
                          IGeneratorStatus* status, const TDatabaseWriteLock& held);

// The 1-bit ink box of a whole bitmap (inclusive), read word by word; false
// when there is no ink.
bool RawInkBox(const MonoBitmap& bitmap, TRect& box);

}  // namespace zor
