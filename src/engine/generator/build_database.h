#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/database/font_sources.h"
#include "engine/database/write_lock.h"
#include "engine/generator/rasteriser.h"

namespace zor {

// One font variant to add: name, foundry code and style as they will be
// catalogued. The picture number is assigned by the build. Several jobs may
// name one design from several sources (a family from Debian and from
// Google Fonts, two versions of a file): each gives its own origin and,
// where names cannot tell the faces apart, its face.
struct FontJob {
  FontJob(TFontEntry e = {}, std::string m = {}) : entry(std::move(e)), maker(std::move(m)) {}
  TFontEntry entry;
  // The font's maker when no rule gave its code (entry.Code "PRI"): the
  // build gives the maker a code of its own, kept in FOUNDRIES.TXT. Empty:
  // the code stands as given.
  std::string maker;
  TFontOrigin origin;  // recorded in SOURCES.TXT for the font catalogued
  std::string file;    // when not empty: the face drawn is face `index` of this file
  int index = 0;
};

// Makes one rasteriser per worker thread; called on the calling thread only.
using RasteriserFactory = std::function<std::unique_ptr<IGlyphRasteriser>()>;

// Called on the thread that runs BuildDatabase; all have do-nothing defaults.
class IBuildProgress {
 public:
  virtual ~IBuildProgress() = default;
  // After each font stored or rejected (and once with done 0 before the
  // first): done of total, and the title of the font just handled.
  virtual void Progress(int done, int total, const std::string& current) {
    (void)done, (void)total, (void)current;
  }
  // A font that was left out, and why.
  virtual void Rejected(const TFontEntry& entry, const std::string& reason) {
    (void)entry, (void)reason;
  }
  // A line worth telling about a font: merged into an entry of the same
  // design, or catalogued beside a different design of the same name.
  virtual void Note(const std::string& line) { (void)line; }
  // Asked after each font; true ends the build after the fonts written so far.
  virtual bool AbortRequested() { return false; }
};

struct RejectedFont {
  TFontEntry entry;
  std::string reason;
};

// Where a build's time went, in seconds of wall time: what precedes the
// rendering (reading the catalogue, sorting out the jobs), the rendering and
// writing of the fonts (the part that runs on the build's threads), of
// which flushing is the wait for the last batch to be catalogued and
// synced, and what follows (twin groups, foundry pictures).
struct BuildTimes {
  double preparing = 0;
  double rendering = 0;
  double flushing = 0;
  double finishing = 0;
};

struct BuildResult {
  std::vector<TFontEntry> added;       // in catalogue order, with picture numbers
  std::vector<std::int32_t> numbers;   // their font numbers
  int duplicates = 0;                  // jobs repeating an earlier job's identity
  int alreadyCatalogued = 0;           // jobs whose identity the catalogue holds
  std::vector<RejectedFont> rejected;  // not installed, lacking characters, ...
  int merged = 0;                      // jobs whose source was added to a font of the same design
  std::vector<std::string> notes;      // merged or catalogued beside a design of the same name
  bool aborted = false;
  BuildTimes times;
};

// How the build makes its catalogue entries durable: the entries of several
// consecutive fonts are appended with one write and one sync, and the sorted
// catalogue is rewritten once per batch. A font is catalogued only after its
// patterns, log lines and sample picture are written, so a build stopped at
// any moment leaves no catalogued font without them.
struct CatalogueBatching {
  int fonts = 32;        // a batch is appended once it holds this many fonts,
  double seconds = 0.5;  // or once this long has passed since the last one
  // The sync and append of a batch run on a thread of their own while the
  // next batch is written; batches that wait meanwhile are appended
  // together (fewer syncs the slower the disk). The catalogue then lags
  // behind the fonts handled; the files at the end are the same.
  bool background = false;
};

// Adds the jobs' fonts to the database at db's directory, creating the
// database there first when it has no catalogue. Duplicate identities (name,
// code, style) and fonts already catalogued are skipped; fonts that cannot be
// drawn or lack any of the 62 characters are rejected and reported. Each new
// font gets the next picture number of its foundry code (after the highest
// in the catalogue, from 1), its patterns, its catalogue entry, its log lines
// and its sample picture (PICT/<code>/). Fonts are rendered on jobsCount
// threads (0: one per core), the calling thread among them, but written on
// the calling thread in the jobs' order, so the files do not depend on the
// thread count or the batching.
// At the end (after a failure too) the notes go to the log after the fonts'
// lines, so the log does not depend on the batching; and (when fonts were
// added) the twin groups (TWINS.TXT) are recomputed for the whole catalogue,
// and, given makeLabelRasteriser (called on the calling thread, once for
// each of the build's threads; its rasterisers may see other fonts than the
// build's), each foundry's picture
// (TEXT/<CODE>.BMP) where it changed. The build holds the database's write
// lock from start to end, taken as lock says (the directory is created
// first when missing).
// Each catalogued font's origin goes to SOURCES.TXT. With mergeDesigns, a
// job of the same name (ASCII case aside) and style as a font catalogued or
// built before it, from another origin or under another code, whose patterns
// are within kTwinThreshold of that font's, is not catalogued: its origin is
// added to that font's sources (see TDesignMerger); without it, such a job is
// catalogued (another code) or a duplicate (same identity) as ever.
// Throws ZorError when another writer is at work and lock does not wait, or
// when the database cannot be created or written; fonts written completely
// until then stay catalogued.
BuildResult BuildDatabase(TDatabase& db, std::vector<FontJob> jobs, RasteriserFactory makeRasteriser,
                          int jobsCount, IBuildProgress* progress = nullptr, CatalogueBatching batching = {},
                          const WriteLockPolicy& lock = {}, const RasteriserFactory& makeLabelRasteriser = {},
                          bool mergeDesigns = false);

}  // namespace zor
