#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/database/database.h"
#include "engine/database/font_sources.h"
#include "engine/database/picture_folders.h"
#include "engine/database/write_lock.h"
#include "engine/generator/build_database.h"
#include "engine/generator/catalogue_flusher.h"
#include "engine/generator/design_merger.h"
#include "engine/generator/picture_numbering.h"
#include "engine/generator/picture_saving.h"
#include "engine/generator/render_font.h"

namespace zor {

// Writes a build's rendered fonts one by one in job order, on one thread:
// each new font gets its picture number and font number, its picture goes
// to the sink, and its records, log lines and catalogue entry wait for the
// batch (one write per file then). The result is filled as fonts are added.
// With mergeDesigns, a font of the same design as one catalogued (see
// TDesignMerger) is not catalogued again: its origin is recorded for that
// font instead. Each batch's sources go to SOURCES.TXT, in job order, once
// its fonts are catalogued (by a TCatalogueFlusher, in the background when
// batching says so).
class TBatchingWriter {
 public:
  // jobs: every job the build will store, in order; numbering gives the new
  // fonts their picture numbers (and overflow codes); held: db's write lock.
  TBatchingWriter(TDatabase& db, BuildResult& result, IBuildProgress* progress, const std::vector<FontJob>& jobs,
                  IPictureSink& pictures, CatalogueBatching batching, TPictureNumbering& numbering,
                  const TDatabaseWriteLock& held, bool mergeDesigns);

  // Stores, merges or rejects one font; false when the build is to stop.
  bool Store(const FontJob& job, RenderedFont& rendered);

  // Writes the records and log lines of the fonts since the last batch, then
  // catalogues them once they and their pictures are on disk, and returns
  // once every batch is catalogued. When something of a font could not be
  // written, the fonts before it are catalogued, the rest dropped, and the
  // first failure is thrown.
  // The time it takes counts as the result's flushing.
  void Flush();

 private:
  void Reject(const TFontEntry& entry, const std::string& reason);
  // Tells of a font through progress and in the result.
  void Note(const std::string& line);
  // Records the job's origin for the font it repeats; true when it does.
  bool Merge(const FontJob& job, const std::array<PatternRecord, kCharCount>& records);
  // The pending fonts' records and log lines; returns how many fonts from
  // the first were written whole.
  std::size_t WritePending(std::exception_ptr& failure);
  // Flush, but in the background returns once the batch is handed in
  // (unless wait or a failure).
  void HandOver(bool wait);

  using Clock = std::chrono::steady_clock;

  TDatabase& db_;
  BuildResult& result_;
  IBuildProgress* progress_;
  int total_;
  IPictureSink& pictures_;
  TPictureFolders pictureFolders_;
  CatalogueBatching batching_;
  TPatternRecordWriter patterns_;
  int done_ = 0;
  std::int32_t next_ = 0;
  TPictureNumbering& numbering_;
  std::vector<TFontEntry> pending_;
  std::vector<std::int32_t> pendingNumbers_;
  std::vector<std::array<PatternRecord, kCharCount>> pendingRecords_;
  std::vector<std::vector<std::string>> pendingLog_;
  // The sources of pending_ and of the jobs merged meanwhile, in job order,
  // each with how many of pending_ must be catalogued before it counts.
  std::vector<std::pair<std::size_t, TFontSource>> pendingSources_;
  const TDatabaseWriteLock& held_;
  bool merge_;
  TDesignMerger merger_;
  Clock::time_point lastAppend_;
  TCatalogueFlusher flusher_;
};

// Hands the writer the fonts in order, next(i) giving font i rendered, and
// flushes the last batch; the fonts written completely before a failure are
// still catalogued, and the first failure is thrown.
void WriteFonts(TBatchingWriter& writer, const std::vector<FontJob>& todo,
                const std::function<RenderedFont(std::size_t)>& next);

}  // namespace zor
