#include "engine/generator/build_database.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

#include "engine/core/atomic_file.h"
#include "engine/core/bmp_file.h"
#include "engine/core/errors.h"
#include "engine/core/worker_pool.h"
#include "engine/generator/pattern_generator.h"
#include "engine/generator/sample_picture.h"
#include "engine/core/char_index.h"

namespace zor {

namespace {

constexpr std::int32_t kMaxPictureNumber = 32767;

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// What a worker hands to the writer for one font.
struct Rendered {
  bool ok = false;
  std::string reason;
  ComputedFont patterns;
  MonoBitmap sample;
};

Rendered Render(const TFontEntry& entry, IGlyphRasteriser& r) {
  Rendered out;
  try {
    if (!r.SelectFont(entry.Name, DrawingStyle(entry.Style),
                      FontSize{FontSize::Kind::CellHeight, kGeneratorCellHeight})) {
      out.reason = "the font is not installed";
      return out;
    }
    std::string missing;
    for (int i = 0; i < kCharCount; ++i)
      if (!r.HasGlyph(IndexChar(i))) missing.push_back(IndexChar(i));
    if (!missing.empty()) {
      out.reason = "the font lacks the characters " + missing;
      return out;
    }
    out.patterns = ComputeFontPatterns(entry, r, nullptr);
    out.sample = RenderFontSample(r, entry.Name, entry.Style);
    out.ok = true;
  } catch (const std::exception& e) {
    out.reason = e.what();
  }
  return out;
}

void EnsureDatabase(const TDatabase& db) {
  TDatabaseHandles handles;
  handles.SetDatabaseDirectory(0, db.DataDirectory());
  if (handles.DatabaseHasCatalogue(0)) return;
  std::error_code ec;
  std::filesystem::create_directories(db.DataDirectory(), ec);
  if (!handles.CreateDatabase(0))
    throw ZorError("Cannot create a database in " + db.DataDirectory());
  handles.CloseDatabase(0);
}

// Each picture replaces its file atomically but is not flushed on its own:
// a batch's pictures (and records) reach the disk together, with one flush
// of the file system, before the catalogue names them.
void SavePicture(const std::filesystem::path& path, const MonoBitmap& picture) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  WriteMonoBmp(path, picture, false);
}

// Saves sample pictures on threads of their own, so that their writes
// overlap each other's and the pattern writes. Pictures are separate files:
// the order in which they are written changes nothing in them.
class PictureSaver {
 public:
  explicit PictureSaver(int threads) {
    for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { Run(); });
  }
  ~PictureSaver() {
    Close();
    for (auto& t : threads_) t.join();
  }
  static constexpr std::size_t kNoFailure = ~std::size_t(0);

  // Pictures are handed in with rising sequence numbers.
  void Save(std::filesystem::path path, MonoBitmap picture, std::size_t sequence) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return queue_.size() < kMaxQueued || error_; });
    if (error_) std::rethrow_exception(error_);
    queue_.push_back({std::move(path), std::move(picture), sequence});
    cv_.notify_all();
  }
  // Waits until every picture handed in so far is done with. Returns the
  // sequence number of the first that could not be saved (every one before
  // it is saved), or kNoFailure; failure receives the error.
  std::size_t WaitSaved(std::exception_ptr& failure) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return queue_.empty() && busy_ == 0; });
    failure = error_;
    return failed_;
  }

 private:
  static constexpr std::size_t kMaxQueued = 16;
  void Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    cv_.notify_all();
  }
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      cv_.wait(lock, [&] { return closed_ || !queue_.empty(); });
      if (queue_.empty()) break;
      Item item = std::move(queue_.front());
      queue_.pop_front();
      cv_.notify_all();
      if (error_) continue;  // drain without writing more
      ++busy_;
      lock.unlock();
      std::exception_ptr failure;
      try {
        SavePicture(item.path, item.picture);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      --busy_;
      if (failure) {
        if (!error_) error_ = failure;
        failed_ = std::min(failed_, item.sequence);
      }
      cv_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  struct Item {
    std::filesystem::path path;
    MonoBitmap picture;
    std::size_t sequence;
  };
  std::deque<Item> queue_;
  std::exception_ptr error_;
  std::size_t failed_ = kNoFailure;
  int busy_ = 0;
  bool closed_ = false;
  std::vector<std::thread> threads_;
};

// Writes the rendered fonts one by one in job order, and their catalogue
// entries in batches.
class Writer {
 public:
  Writer(TDatabase& db, BuildResult& result, IBuildProgress* progress, int total,
         PictureSaver* pictures, CatalogueBatching batching)
      : db_(db), result_(result), progress_(progress), total_(total), pictures_(pictures),
        batching_(batching), patterns_(db, static_cast<int>(PatternForm::Counts)) {
    const std::vector<TFontEntry> entries = db_.ReadFontEntries();
    for (const TFontEntry& e : entries) {
      std::int32_t& top = highest_[TrimRight(e.Code)];
      top = std::max(top, e.PictureNumber);
    }
    next_ = static_cast<std::int32_t>(entries.size());
    lastAppend_ = Clock::now();
  }

  // False when the build is to stop.
  bool Store(TFontEntry entry, Rendered& rendered) {
    if (!rendered.ok) {
      Reject(entry, rendered.reason);
    } else {
      std::int32_t& top = highest_[TrimRight(entry.Code)];
      if (top >= kMaxPictureNumber) {
        Reject(entry, "the foundry has no picture number left");
      } else {
        entry.PictureNumber = top + 1;
        // Saved ahead of the catalogue entry: a batch waits for its pictures.
        const std::filesystem::path picture = db_.PictureFileName(entry);
        if (pictures_)
          pictures_->Save(picture, std::move(rendered.sample), std::size_t(next_));
        else
          SavePicture(picture, rendered.sample);
        const std::int32_t number = next_;
        // Records and log lines wait for the batch: one write per file then.
        pendingRecords_.push_back(FontRecords(rendered.patterns));
        pendingLog_.push_back(FontLogLines(entry, true, number, rendered.patterns));
        ++next_;
        top = entry.PictureNumber;
        pending_.push_back(entry);
        pendingNumbers_.push_back(number);
        result_.added.push_back(entry);
        result_.numbers.push_back(number);
        if (static_cast<int>(pending_.size()) >= batching_.fonts ||
            std::chrono::duration<double>(Clock::now() - lastAppend_).count() >= batching_.seconds)
          Flush();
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

  // Writes the records and log lines of the fonts since the last batch, then
  // catalogues them once they and their pictures are on disk. When something
  // of a font could not be written, the fonts before it are catalogued, the
  // rest dropped, and the first failure is thrown.
  void Flush() {
    lastAppend_ = Clock::now();
    std::exception_ptr failure;
    std::size_t ready = WritePending(failure);
    if (pictures_) {
      std::exception_ptr pictureFailure;
      const std::size_t failed = pictures_->WaitSaved(pictureFailure);
      std::size_t saved = 0;
      while (saved < ready && std::size_t(pendingNumbers_[saved]) < failed) ++saved;
      if (saved < ready || (!failure && pictureFailure)) failure = pictureFailure;
      ready = saved;
    }
    if (ready > 0 && !SyncFileSystem(db_.DataDirectory().empty() ? std::string(".") : db_.DataDirectory())) {
      failure = std::make_exception_ptr(
          ZorError("Cannot bring the pictures and patterns written to " + db_.DataDirectory() + " to disk"));
      ready = 0;
    }
    if (ready > 0) {
      const std::vector<TFontEntry> batch(pending_.begin(), pending_.begin() + std::ptrdiff_t(ready));
      const std::vector<std::int32_t> numbers = db_.AppendFontEntries(batch);
      for (std::size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] != pendingNumbers_[i])
          throw ZorError("Cannot enter \"" + EntryTitle(pending_[i]) + "\" in the catalogue " +
                         db_.CatalogueFileName() + " as font " + std::to_string(pendingNumbers_[i]));
    }
    if (failure) {
      // Nothing after a failure is catalogued, now or at a later flush.
      pending_.clear();
      pendingNumbers_.clear();
      std::rethrow_exception(failure);
    }
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(ready));
    pendingNumbers_.erase(pendingNumbers_.begin(), pendingNumbers_.begin() + std::ptrdiff_t(ready));
  }

  void Reject(const TFontEntry& entry, const std::string& reason) {
    result_.rejected.push_back({entry, reason});
    if (progress_) progress_->Rejected(entry, reason);
  }

 private:
  // The pending fonts' records (numbered one after the other) and log lines;
  // returns how many fonts from the first were written whole. Where a run
  // cannot be written the fonts are tried one by one, so those before the
  // one that fails still count.
  std::size_t WritePending(std::exception_ptr& failure) {
    const std::size_t n = pendingRecords_.size();
    std::size_t written = n;
    std::vector<std::string> lines;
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
    for (std::size_t i = 0; i < std::min(n, written + 1); ++i) {
      lines.insert(lines.end(), pendingLog_[i].begin(), pendingLog_[i].end());
      if (i < written) lines.emplace_back();
    }
    AppendLogLines(db_, lines);
    pendingRecords_.clear();
    pendingLog_.clear();
    return written;
  }

  using Clock = std::chrono::steady_clock;

  TDatabase& db_;
  BuildResult& result_;
  IBuildProgress* progress_;
  int total_;
  PictureSaver* pictures_;
  CatalogueBatching batching_;
  TPatternRecordWriter patterns_;
  int done_ = 0;
  std::int32_t next_ = 0;
  std::map<std::string, std::int32_t> highest_;
  std::vector<TFontEntry> pending_;
  std::vector<std::int32_t> pendingNumbers_;
  std::vector<std::array<PatternRecord, kCharCount>> pendingRecords_;
  std::vector<std::vector<std::string>> pendingLog_;
  Clock::time_point lastAppend_;
};

// Runs the writer over the fonts in order; the fonts written completely
// before a failure are still catalogued.
template <typename Next>
void WriteAll(Writer& writer, const std::vector<TFontEntry>& todo, Next next) {
  try {
    for (std::size_t i = 0; i < todo.size(); ++i) {
      Rendered r = next(i);
      if (!writer.Store(todo[i], r)) break;
    }
  } catch (...) {
    try {
      writer.Flush();
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  writer.Flush();
}

// Workers take jobs in order but never run more than `window` ahead of the
// writer, so finished fonts waiting to be written stay few.
class ParallelRenderer {
 public:
  ParallelRenderer(const std::vector<TFontEntry>& jobs,
                   std::vector<std::unique_ptr<IGlyphRasteriser>>& rasterisers)
      : jobs_(jobs), window_(2 * rasterisers.size()), ring_(window_) {
    for (auto& r : rasterisers)
      threads_.emplace_back([this, raster = r.get()] { Work(*raster); });
  }
  ~ParallelRenderer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    workCv_.notify_all();
    for (auto& t : threads_) t.join();
  }

  Rendered Take(std::size_t i) {
    Rendered out;
    {
      std::unique_lock lock(mutex_);
      Slot& slot = ring_[i % window_];
      doneCv_.wait(lock, [&] { return slot.index == i; });
      out = std::move(slot.value);
      slot.index = kNone;
      nextWrite_ = i + 1;
    }
    workCv_.notify_all();
    return out;
  }

 private:
  static constexpr std::size_t kNone = ~std::size_t(0);
  struct Slot {
    std::size_t index = kNone;
    Rendered value;
  };

  void Work(IGlyphRasteriser& r) {
    for (;;) {
      std::size_t i;
      {
        std::unique_lock lock(mutex_);
        workCv_.wait(lock, [&] {
          return stop_ || next_ >= jobs_.size() || next_ < nextWrite_ + window_;
        });
        if (stop_ || next_ >= jobs_.size()) return;
        i = next_++;
      }
      Rendered value = Render(jobs_[i], r);
      {
        std::lock_guard lock(mutex_);
        ring_[i % window_] = Slot{i, std::move(value)};
      }
      doneCv_.notify_all();
    }
  }

  const std::vector<TFontEntry>& jobs_;
  const std::size_t window_;
  std::vector<Slot> ring_;
  std::mutex mutex_;
  std::condition_variable workCv_, doneCv_;
  std::size_t next_ = 0;
  std::size_t nextWrite_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

BuildResult BuildDatabase(TDatabase& db, std::vector<FontJob> jobs, RasteriserFactory makeRasteriser,
                          int jobsCount, IBuildProgress* progress, CatalogueBatching batching) {
  BuildResult result;
  EnsureDatabase(db);
  RequireCountsFormPatterns(db);
  // A build stopped between its catalogue write and the sorted rewrite left
  // the sorted catalogue behind; a build with nothing to add still mends it.
  if (db.SortedRecordCount() != db.FontCount() && !db.RebuildSortedCatalogue())
    throw ZorError("Cannot write the sorted catalogue " + db.SortedCatalogueFileName());

  std::vector<TFontEntry> todo;
  std::set<std::tuple<std::string, std::string, char>> seen;
  // The identities already catalogued, as records store them.
  std::set<std::tuple<std::string, std::string, char>> catalogued;
  for (const TFontEntry& e : db.ReadFontEntries()) catalogued.insert({e.Name, e.Code, e.Style});
  for (FontJob& job : jobs) {
    TFontEntry& e = job.entry;
    e.Name = TrimRight(e.Name);
    if (e.Name.size() > 49) e.Name.resize(49);
    if (!seen.insert({e.Name, TrimRight(e.Code), e.Style}).second) {
      ++result.duplicates;
      continue;
    }
    std::string code = e.Code.substr(0, std::min<std::size_t>(e.Code.size(), 3));
    code.resize(3, ' ');
    if (catalogued.count({TrimRight(e.Name), code, e.Style})) {
      ++result.alreadyCatalogued;
      continue;
    }
    TFontEntry probe = e;
    probe.PictureNumber = 1;
    if (e.Name.empty() || db.PictureFileName(probe).empty()) {
      result.rejected.push_back({e, "the name or foundry code cannot be stored"});
      if (progress) progress->Rejected(e, result.rejected.back().reason);
      continue;
    }
    todo.push_back(e);
  }

  const int total = static_cast<int>(todo.size());
  if (progress) progress->Progress(0, total, "");
  if (todo.empty()) return result;

  int threads = jobsCount > 0 ? jobsCount : UsableCores();
  threads = std::clamp(threads, 1, total);

  std::vector<std::unique_ptr<IGlyphRasteriser>> rasterisers;
  for (int t = 0; t < threads; ++t) {
    rasterisers.push_back(makeRasteriser ? makeRasteriser() : nullptr);
    if (!rasterisers.back()) throw ZorError("No font rasteriser is available");
  }

  if (threads == 1) {
    Writer writer(db, result, progress, total, nullptr, batching);
    WriteAll(writer, todo, [&](std::size_t i) { return Render(todo[i], *rasterisers.front()); });
    return result;
  }
  PictureSaver pictures(threads);
  Writer writer(db, result, progress, total, &pictures, batching);
  ParallelRenderer renderer(todo, rasterisers);
  WriteAll(writer, todo, [&](std::size_t i) { return renderer.Take(i); });
  return result;
}

}  // namespace zor
