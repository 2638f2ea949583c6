#include "engine/generator/build_database.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

#include "engine/core/bmp_file.h"
#include "engine/core/errors.h"
#include "engine/generator/pattern_generator.h"
#include "engine/generator/sample_picture.h"
#include "engine/recognition/char_index.h"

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

void SavePicture(const std::filesystem::path& path, const MonoBitmap& picture) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  WriteMonoBmp(path, picture);
}

// Saves sample pictures on a thread of its own, so that their flushes to
// disk overlap the catalogue's. Pictures are separate files: the order in
// which they reach the disk changes nothing in them.
class PictureSaver {
 public:
  PictureSaver() : thread_([this] { Run(); }) {}
  ~PictureSaver() {
    Close();
    thread_.join();
  }
  void Save(std::filesystem::path path, MonoBitmap picture) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return queue_.size() < kMaxQueued || error_; });
    if (error_) std::rethrow_exception(error_);
    queue_.emplace_back(std::move(path), std::move(picture));
    cv_.notify_all();
  }
  // Waits until every picture is saved; rethrows the first failure.
  void Finish() {
    Close();
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return done_; });
    if (error_) std::rethrow_exception(error_);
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
      auto [path, picture] = std::move(queue_.front());
      queue_.pop_front();
      cv_.notify_all();
      if (error_) continue;  // drain without writing more
      lock.unlock();
      std::exception_ptr failure;
      try {
        SavePicture(path, picture);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      if (failure && !error_) error_ = failure;
    }
    done_ = true;
    cv_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::pair<std::filesystem::path, MonoBitmap>> queue_;
  std::exception_ptr error_;
  bool closed_ = false;
  bool done_ = false;
  std::thread thread_;
};

// Writes the rendered fonts one by one in job order.
class Writer {
 public:
  Writer(TDatabase& db, BuildResult& result, IBuildProgress* progress, int total,
         PictureSaver* pictures)
      : db_(db), result_(result), progress_(progress), total_(total), pictures_(pictures) {
    const std::int32_t count = db_.FontCount();
    for (std::int32_t n = 0; n < count; ++n) {
      const TFontEntry e = db_.ReadFontEntry(n);
      std::int32_t& top = highest_[TrimRight(e.Code)];
      top = std::max(top, e.PictureNumber);
    }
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
        // Saved ahead of the catalogue entry (or, with a saver, by the end of
        // the build), so that a catalogued font has its picture.
        const std::filesystem::path picture = db_.PictureFileName(entry);
        if (pictures_)
          pictures_->Save(picture, std::move(rendered.sample));
        else
          SavePicture(picture, rendered.sample);
        const std::int32_t number = StoreFontPatterns(db_, entry, rendered.patterns);
        top = entry.PictureNumber;
        result_.added.push_back(entry);
        result_.numbers.push_back(number);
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

  void Reject(const TFontEntry& entry, const std::string& reason) {
    result_.rejected.push_back({entry, reason});
    if (progress_) progress_->Rejected(entry, reason);
  }

 private:
  TDatabase& db_;
  BuildResult& result_;
  IBuildProgress* progress_;
  int total_;
  PictureSaver* pictures_;
  int done_ = 0;
  std::map<std::string, std::int32_t> highest_;
};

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
                          int jobsCount, IBuildProgress* progress) {
  BuildResult result;
  EnsureDatabase(db);

  std::vector<TFontEntry> todo;
  std::set<std::tuple<std::string, std::string, char>> seen;
  for (FontJob& job : jobs) {
    TFontEntry& e = job.entry;
    e.Name = TrimRight(e.Name);
    if (e.Name.size() > 49) e.Name.resize(49);
    if (!seen.insert({e.Name, TrimRight(e.Code), e.Style}).second) {
      ++result.duplicates;
      continue;
    }
    if (db.FindFontEntry(e, false) >= 0) {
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

  int threads = jobsCount > 0 ? jobsCount : static_cast<int>(std::thread::hardware_concurrency());
  threads = std::clamp(threads, 1, total);

  std::vector<std::unique_ptr<IGlyphRasteriser>> rasterisers;
  for (int t = 0; t < threads; ++t) {
    rasterisers.push_back(makeRasteriser ? makeRasteriser() : nullptr);
    if (!rasterisers.back()) throw ZorError("No font rasteriser is available");
  }

  if (threads == 1) {
    Writer writer(db, result, progress, total, nullptr);
    for (const TFontEntry& e : todo) {
      Rendered r = Render(e, *rasterisers.front());
      if (!writer.Store(e, r)) break;
    }
    return result;
  }
  PictureSaver pictures;
  Writer writer(db, result, progress, total, &pictures);
  {
    ParallelRenderer renderer(todo, rasterisers);
    for (std::size_t i = 0; i < todo.size(); ++i) {
      Rendered r = renderer.Take(i);
      if (!writer.Store(todo[i], r)) break;
    }
  }
  pictures.Finish();
  return result;
}

}  // namespace zor
