#include "engine/recognition/pattern_scan.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace zor {

namespace {

int ThreadsFor(int threads) {
  if (threads > 0) return threads;
  // Beyond eight the memory, not the cores, sets the pace.
  return std::clamp(UsableCores(), 1, 8);
}

}  // namespace

// One Scan call's shared state; what a mutex guards is marked.
struct TPatternScanner::Run {
  Run(const PatternFileReader& f, const TRecordScorer& s, std::size_t e, std::size_t piece, int l,
      TScoreList& into)
      : file(f), scorer(s), end(e), pieces((e + piece - 1) / piece), limit(l), list(into) {}

  const PatternFileReader& file;
  const TRecordScorer& scorer;
  std::size_t end;  // records to score
  std::size_t pieces;
  int limit;
  TScoreList& list;  // guarded

  std::mutex mutex;
  std::condition_variable ready;  // a piece the merging waits for is done
  std::size_t next = 0;           // guarded: the next piece to begin
  std::size_t merged = 0;         // guarded: pieces in the list
  bool stop = false;              // guarded
  std::exception_ptr error;       // guarded
};

TPatternScanner::TPatternScanner(int threads, std::size_t pieceRecords)
    : pool_(ThreadsFor(threads)), piece_(std::max<std::size_t>(pieceRecords, 1)) {
  buffers_.resize(static_cast<std::size_t>(pool_.Threads()));
}

std::uint8_t* TPatternScanner::Buffer(int worker) {
  auto& b = buffers_[static_cast<std::size_t>(worker)];
  if (!b) b.reset(new std::uint8_t[piece_ * kPatternRecordSize]);
  return b.get();
}

void TPatternScanner::ScorePiece(const Run& run, std::size_t p, int worker, TScoreList& into) {
  const std::size_t first = p * piece_;
  const std::size_t want = std::min(piece_, run.end - first);
  std::uint8_t* buffer = Buffer(worker);
  const std::size_t got = run.file.readAt(buffer, first, want);
  run.scorer.Score(buffer, got, 0, got, static_cast<std::int32_t>(first), into, run.limit);
}

// The entries piece p added to its copy of the list, taken in the copy's
// order: equal distances are in font order there, as they arrived.
void TPatternScanner::Merge(const Run& run, std::size_t p, TScoreList& list) const {
  const auto first = static_cast<std::int64_t>(p * piece_);
  const auto last = static_cast<std::int64_t>(std::min(run.end, (p + 1) * piece_));
  for (int k = 0; k < run.limit; ++k) {
    const TScoreEntry& e = found_[p][static_cast<std::size_t>(k)];
    if (e.Font >= first && e.Font < last) InsertScore(list, e.Font, e.Distance, run.limit);
  }
}

bool TPatternScanner::Scan(const PatternFileReader& file, const TRecordScorer& scorer,
                           std::size_t count, TScoreList& list, int limit, const Progress& reached) {
  const std::size_t end = std::min(count, file.recordCount());
  if (end == 0) return true;
  Run run(file, scorer, end, piece_, std::clamp(limit, 0, kScorePositions), list);

  if (pool_.Threads() == 1 || run.pieces == 1) {
    for (std::size_t p = 0; p < run.pieces; ++p) {
      ScorePiece(run, p, 0, list);
      if (!reached(std::min(end, (p + 1) * piece_))) return false;
    }
    return true;
  }

  found_.resize(std::max(found_.size(), run.pieces));
  done_.assign(run.pieces, 0);
  // Takes pieces until none is left (or the scan stops); called and left
  // with the lock held.
  const auto takePieces = [&](std::unique_lock<std::mutex>& lock, int worker, bool once) {
    while (!run.stop && !run.error && run.next < run.pieces) {
      const std::size_t p = run.next++;
      TScoreList copy = run.list;
      lock.unlock();
      try {
        ScorePiece(run, p, worker, copy);
      } catch (...) {
        lock.lock();
        if (!run.error) run.error = std::current_exception();
        run.ready.notify_all();
        return;
      }
      lock.lock();
      found_[p] = copy;
      done_[p] = 1;
      if (p == run.merged) run.ready.notify_all();
      if (once) return;
    }
  };
  // The calling thread puts finished pieces into the list in order and
  // reports them; in between it scores pieces itself.
  const auto merge = [&](std::unique_lock<std::mutex>& lock) {
    for (;;) {
      const std::size_t before = run.merged;
      while (run.merged < run.pieces && done_[run.merged]) Merge(run, run.merged++, run.list);
      if (run.error) return;
      if (run.merged != before) {
        lock.unlock();
        const bool go = reached(std::min(end, run.merged * piece_));
        lock.lock();
        if (!go) {
          run.stop = true;
          return;
        }
      }
      if (run.merged == run.pieces) return;
      if (run.next < run.pieces)
        takePieces(lock, 0, true);
      else
        run.ready.wait(lock, [&] { return done_[run.merged] || run.error; });
    }
  };

  pool_.Run([&](int worker) {
    std::unique_lock lock(run.mutex);
    if (worker != 0) {
      takePieces(lock, worker, false);
      return;
    }
    try {
      merge(lock);
    } catch (...) {
      // Let the other threads see it and finish their pieces.
      if (!lock.owns_lock()) lock.lock();
      run.stop = true;
      throw;
    }
  });
  if (run.error) std::rethrow_exception(run.error);
  return !run.stop;
}

}  // namespace zor
