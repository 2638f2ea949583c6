/*
 * Turns rendered fonts into catalogue batches. Store merges, rejects or queues a font; a queued
 * one sends its picture to the sink at once, while its records, log lines, entry and sources wait
 * in the pending lists. HandOver writes the records and log lines, waits for the pictures, and
 * passes the flusher only the leading fonts that have both. WriteFonts drives this and must end in
 * a Flush, or the last partial batch would stay uncatalogued.
 */
#include "engine/generator/batching_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/core/atomic_file.h"
#include "engine/core/elapsed.h"
#include "engine/core/errors.h"
#include "engine/generator/pattern_generator.h"
#include "engine/generator/proportion_recorder.h"
#include "engine/core/char_index.h"

namespace zor {

TBatchingWriter::TBatchingWriter(TDatabase& db, BuildResult& result, IBuildProgress* progress,
                                 const std::vector<FontJob>& jobs, IPictureSink& pictures,
                                 CatalogueBatching batching, TPictureNumbering& numbering,
                                 const TDatabaseWriteLock& held, bool mergeDesigns)
    : db_(db), result_(result), progress_(progress), total_(static_cast<int>(jobs.size())), pictures_(pictures),
      pictureFolders_(db),
      batching_(batching), patterns_(db, PatternForm::Counts), numbering_(numbering),
      held_(held), merge_(mergeDesigns), merger_(db, jobs, mergeDesigns), flusher_(db, held, batching.background) {
  // Font numbers continue the catalogue's positions from 0: with 100 entries there, the first new
  // font gets 100.
  next_ = static_cast<std::int32_t>(db_.ReadFontEntries().size());
  lastAppend_ = Clock::now();
}

// The order of the tests matters: a job of the same design is merged before its identity can get
// it rejected as a different one. The picture is moved out of rendered, so the caller must not use
// it afterwards.
bool TBatchingWriter::Store(const FontJob& job, RenderedFont& rendered) {
  TFontEntry entry = job.entry;
  std::array<PatternRecord, kCharCount> records{};
  if (rendered.ok) records = FontRecords(rendered.patterns);
  if (!rendered.ok) {
    Reject(entry, rendered.reason);
  } else if (merge_ && Merge(job, records)) {
    ++result_.merged;
  } else if (merge_ && merger_.Catalogued(entry)) {
    Reject(entry, "a different design is catalogued under this name and foundry code");
  } else {
    // Must come before the picture's file name and the log lines, which are made from the numbered
    // entry.
    if (!numbering_.Number(entry)) {
      Reject(entry, "the foundry has no picture number left");
    } else {
      // Saved ahead of the catalogue entry: a batch waits for its pictures.
      pictures_.Save(pictureFolders_.PictureFileName(entry), std::move(rendered.sample), std::size_t(next_));
      const std::int32_t number = next_;
      pendingRecords_.push_back(records);
      RecordFontProportions(db_, number, rendered.patterns);
      pendingLog_.push_back(FontLogLines(entry, true, number, rendered.patterns));
      // Advanced only for queued fonts, so merged and rejected ones leave no gap and the pending
      // numbers stay consecutive, as WriteRun needs.
      ++next_;
      pending_.push_back(entry);
      pendingNumbers_.push_back(number);
      // The size already counts this font: the third pending font's source carries 3 and goes out
      // once three fonts are ready.
      pendingSources_.push_back({pending_.size(), MakeFontSource(entry, job.origin)});
      // Lets later jobs of this same build merge into the font while it is still pending.
      merger_.Added(entry, number, records);
      result_.added.push_back(entry);
      result_.numbers.push_back(number);
      // The time limit is looked at only when a font is queued, so a batch can wait longer while
      // none is added.
      if (static_cast<int>(pending_.size()) >= batching_.fonts ||
          std::chrono::duration<double>(Clock::now() - lastAppend_).count() >= batching_.seconds)
        HandOver(false);
    }
  }
  ++done_;
  if (progress_) {
    progress_->Progress(done_, total_, EntryTitle(entry));
    if (progress_->AbortRequested()) {
      result_.aborted = true;
      return false;
    }
  }
  return true;
}

void TBatchingWriter::HandOver(bool wait) {
  lastAppend_ = Clock::now();
  std::exception_ptr failure;
  std::size_t ready = WritePending(failure);
  std::exception_ptr pictureFailure;
  const std::size_t failed = pictures_.WaitSaved(pictureFailure);
  // Cuts the batch before the first font without a saved picture. With numbers 100 to 103 pending,
  // ready 3 and failed 101, saved ends at 1 and only font 100 goes on.
  std::size_t saved = 0;
  while (saved < ready && std::size_t(pendingNumbers_[saved]) < failed) ++saved;
  // The failure of the earliest font is reported: a picture failure replaces a record failure only
  // if it shortened the batch further.
  if (saved < ready || (!failure && pictureFailure)) failure = pictureFailure;
  ready = saved;
  CatalogueBatch batch;
  batch.entries.assign(pending_.begin(), pending_.begin() + std::ptrdiff_t(ready));
  batch.numbers.assign(pendingNumbers_.begin(), pendingNumbers_.begin() + std::ptrdiff_t(ready));
  std::vector<std::pair<std::size_t, TFontSource>> later;
  // Sources whose fonts are all in this batch go with it; the others are counted anew from the
  // shortened list, so 5 becomes 2 when 3 fonts leave.
  for (auto& [after, source] : pendingSources_)
    if (after <= ready) batch.sources.push_back(std::move(source));
    else later.push_back({after - ready, std::move(source)});
  pendingSources_ = std::move(later);
  pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(ready));
  pendingNumbers_.erase(pendingNumbers_.begin(), pendingNumbers_.begin() + std::ptrdiff_t(ready));
  // Nothing after a failure is catalogued, now or at a later flush.
  const auto dropPending = [&] {
    pending_.clear();
    pendingNumbers_.clear();
    pendingSources_.clear();
  };
  if (failure) dropPending();
  try {
    if (!batch.Empty()) flusher_.Hand(std::move(batch));
    // On a failure this waits as well, so the good fonts before it are catalogued by the time the
    // exception leaves.
    if (wait || failure) flusher_.Wait();
  } catch (...) {
    // Keeps the Flush that WriteFonts makes after a failure from handing in later fonts.
    dropPending();
    throw;
  }
  if (failure) std::rethrow_exception(failure);
}

void TBatchingWriter::Flush() {
  const TAddElapsed timeFlushing(result_.times.flushing);
  HandOver(true);
}

void TBatchingWriter::Reject(const TFontEntry& entry, const std::string& reason) {
  result_.rejected.push_back({entry, reason});
  if (progress_) progress_->Rejected(entry, reason);
}

void TBatchingWriter::Note(const std::string& line) {
  if (progress_) progress_->Note(line);
  result_.notes.push_back(line);
}

// A false result sends the job back to Store's remaining tests, so a font noted here as a
// different design can still be rejected there.
bool TBatchingWriter::Merge(const FontJob& job, const std::array<PatternRecord, kCharCount>& records) {
  const TDesignMerger::Match m = merger_.Find(job.entry, records);
  char distance[32];
  std::snprintf(distance, sizeof distance, "%.4f", m.distance);
  const std::string origin = std::string(FontSourceKindName(job.origin.kind)) +
                             (job.origin.package.empty() ? "" : " " + job.origin.package);
  if (m.font < 0) {
    if (m.nearest >= 0)
      Note("\"" + EntryTitle(job.entry) + "\" (" + origin + ") is a different design from \"" +
           EntryTitle(merger_.Entry(m.nearest)) + "\" of the same name (" + distance + " apart)");
    return false;
  }
  const TFontEntry& kept = merger_.Entry(m.font);
  // The kept font may itself be pending. It then lies within the current size, so this source
  // cannot go out ahead of it.
  pendingSources_.push_back({pending_.size(), MakeFontSource(kept, job.origin)});
  Note("\"" + EntryTitle(job.entry) + "\" (" + origin + ") is the same design as \"" + EntryTitle(kept) +
       "\" (" + distance + " apart): one entry, both sources");
  return true;
}

// The records of the pending fonts are numbered one after the other. Where
// a run cannot be written the fonts are tried one by one, so those before
// the one that fails still count.
std::size_t TBatchingWriter::WritePending(std::exception_ptr& failure) {
  const std::size_t n = pendingRecords_.size();
  std::size_t written = n;
  std::vector<std::string> lines;
  // A result below kCharCount is the index of the character that could not be written, and
  // kCharCount means all were.
  if (n > 0 && patterns_.WriteRun(pendingRecords_, pendingNumbers_.front()) < kCharCount) {
    written = 0;
    while (written < n) {
      const int ch = patterns_.Write(pendingRecords_[written], pendingNumbers_[written]);
      if (ch < kCharCount) {
        failure = std::make_exception_ptr(ZorError("Cannot write the pattern of \"" +
                                                   std::string(1, IndexChar(ch)) + "\" to " +
                                                   patterns_.FileName(ch)));
        break;
      }
      ++written;
    }
  }
  // Includes the log lines of the font that failed, but without the closing blank line: with 5
  // fonts and 2 written, three fonts are logged and two blank lines added.
  for (std::size_t i = 0; i < std::min(n, written + 1); ++i) {
    lines.insert(lines.end(), pendingLog_[i].begin(), pendingLog_[i].end());
    if (i < written) lines.emplace_back();
  }
  AppendLogLines(db_, lines);
  // Only records and log lines are cleared here; HandOver still needs the entries and numbers to
  // cut its batch.
  pendingRecords_.clear();
  pendingLog_.clear();
  return written;
}

void WriteFonts(TBatchingWriter& writer, const std::vector<FontJob>& todo,
                const std::function<RenderedFont(std::size_t)>& next) {
  try {
    for (std::size_t i = 0; i < todo.size(); ++i) {
      RenderedFont r = next(i);
      // A requested stop is no failure: the loop ends and the final Flush catalogues what was
      // stored.
      if (!writer.Store(todo[i], r)) break;
    }
  } catch (...) {
    try {
      // Catalogues the fonts stored before a rendering failure. If the failure came from
      // HandOver's own batch, the pending lists are already empty.
      writer.Flush();
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  writer.Flush();
}

}  // namespace zor
