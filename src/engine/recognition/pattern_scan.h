#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/worker_pool.h"
#include "engine/database/pattern_file.h"
#include "engine/recognition/score_table.h"
#include "engine/recognition/search.h"

namespace zor {

// Scores a pattern file into a score list in pieces that are read and scored
// side by side on several threads. The list comes out exactly as InsertScore
// over the records one by one in order would leave it: InsertScore keeps the
// best entries by (distance, order of arrival), so each piece is scored into
// a copy of the list as it stands when the piece begins (whose last entry
// bounds the piece from the start), and what each piece found is then put
// into the list piece by piece in file order. Owns its threads and buffers,
// which are kept from one file to the next.
class TPatternScanner {
 public:
  static constexpr std::size_t kPieceRecords = 2048;

  // threads counts the calling thread (0: one per core, at most 8).
  explicit TPatternScanner(int threads = 0, std::size_t pieceRecords = kPieceRecords);
  TPatternScanner(const TPatternScanner&) = delete;
  TPatternScanner& operator=(const TPatternScanner&) = delete;

  int Threads() const { return pool_.Threads(); }

  // Told on the calling thread, each time it grows, how many records from
  // the first are in the list; false stops the scan.
  using Progress = std::function<bool(std::size_t scored)>;

  // Scores records 0 .. count - 1 of file as fonts 0 .. count - 1 into list,
  // which must hold none of those fonts. Records the file lacks are rejected
  // patterns: no entry, and `scored` never counts them. Returns false when
  // `reached` stopped the scan; pieces begun by then are finished, and what
  // they found may or may not be in the list.
  bool Scan(const PatternFileReader& file, const TRecordScorer& scorer, std::size_t count,
            TScoreList& list, int limit, const Progress& reached);

 private:
  struct Run;
  std::uint8_t* Buffer(int worker);
  void ScorePiece(const Run& run, std::size_t p, int worker, TScoreList& into);
  void Merge(const Run& run, std::size_t p, TScoreList& list) const;

  TWorkerPool pool_;
  std::size_t piece_;
  std::vector<std::unique_ptr<std::uint8_t[]>> buffers_;  // one per thread
  std::vector<TScoreList> found_;                         // one per piece
  std::vector<char> done_;                                // one per piece
};

}  // namespace zor
