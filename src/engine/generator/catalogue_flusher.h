#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/database/font_sources.h"
#include "engine/database/write_lock.h"

namespace zor {

// Fonts whose patterns, log lines and pictures are written (not yet on
// disk), to be catalogued, and the sources to record once they are.
struct CatalogueBatch {
  std::vector<TFontEntry> entries;
  std::vector<std::int32_t> numbers;  // the font number each must get
  // In the jobs' order: the batch's own fonts' and those of jobs merged
  // into a font catalogued before or in this batch. None is recorded when
  // the batch fails; a later build finds them again.
  std::vector<TFontSource> sources;
  // Adds a later batch's fonts and sources after these.
  void Append(CatalogueBatch&& later);
  bool Empty() const { return entries.empty() && sources.empty(); }
};

// Brings batches to disk and catalogues them: one sync of what was written,
// then the catalogue entries in one append (the sorted catalogue rewritten
// once) and the sources in one rewrite. In the background, that runs on a
// thread of its own while the writer goes on with the next batch; batches
// handed in while it is busy are catalogued together, so a slow disk means
// fewer, larger batches rather than a waiting writer. The files are the same
// either way: entries and sources go in hand-in order. After a failure
// nothing handed in later is catalogued.
class TCatalogueFlusher {
 public:
  TCatalogueFlusher(TDatabase& db, const TDatabaseWriteLock& held, bool background);
  // Catalogues what is still waiting (complete fonts), then ends the thread.
  ~TCatalogueFlusher();
  TCatalogueFlusher(const TCatalogueFlusher&) = delete;
  TCatalogueFlusher& operator=(const TCatalogueFlusher&) = delete;

  // Queues a batch (in the foreground: catalogues it). Throws the first
  // failure met so far, this batch's in the foreground; the batch is then
  // not catalogued.
  void Hand(CatalogueBatch batch);
  // Returns once every batch handed in is catalogued; throws the first
  // failure.
  void Wait();

 private:
  // Syncs and catalogues; throws ZorError when either fails.
  void Catalogue(const CatalogueBatch& batch);
  void Run();

  TDatabase& db_;
  const TDatabaseWriteLock& held_;
  std::mutex mutex_;
  std::condition_variable cv_;
  // Guarded by mutex_.
  std::deque<CatalogueBatch> queue_;
  bool busy_ = false;
  bool stop_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last: started once the rest is ready
};

}  // namespace zor
