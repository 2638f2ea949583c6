#pragma once
#include <cstddef>
#include <deque>
#include <exception>
#include <filesystem>

#include "engine/core/mono_bitmap.h"

namespace zor {

// Writes a font's sample picture, creating its folder. The file is replaced
// atomically but not flushed on its own: a batch's pictures (and records)
// reach the disk together, with one flush of the file system, before the
// catalogue names them. Throws ZorError when it cannot be written.
void SaveSamplePicture(const std::filesystem::path& path, const MonoBitmap& picture);

// Where a build hands each font's sample picture, ahead of its catalogue
// entry. Pictures come with rising sequence numbers.
class IPictureSink {
 public:
  static constexpr std::size_t kNoFailure = ~std::size_t(0);
  virtual ~IPictureSink() = default;
  // May throw the failure of a picture handed in before.
  virtual void Save(std::filesystem::path path, MonoBitmap picture, std::size_t sequence) = 0;
  // Waits until every picture handed in so far is done with. Returns the
  // sequence number of the first that could not be saved (every one before
  // it is saved), or kNoFailure; failure receives the error.
  virtual std::size_t WaitSaved(std::exception_ptr& failure) = 0;
};

// Saves each picture at once on the calling thread; Save throws its failure.
class TDirectPictureSink : public IPictureSink {
 public:
  void Save(std::filesystem::path path, MonoBitmap picture, std::size_t sequence) override;
  std::size_t WaitSaved(std::exception_ptr& failure) override;
};

struct PictureTask {
  std::filesystem::path path;
  MonoBitmap picture;
  std::size_t sequence = 0;
};

// The bookkeeping of pictures saved on other threads: those waiting, those
// being saved, and the first failure. Not thread-safe: its owner guards it.
// Pictures are separate files, so the order they are saved in changes
// nothing in them; only which ones are saved matters.
class TPictureBacklog {
 public:
  // Few pictures wait, so the writer cannot run far ahead of the saves.
  static constexpr std::size_t kMaxWaiting = 16;

  bool Full() const { return waiting_.size() >= kMaxWaiting; }
  bool HasWaiting() const { return !waiting_.empty(); }
  bool Idle() const { return waiting_.empty() && busy_ == 0; }
  void Push(PictureTask task) { waiting_.push_back(std::move(task)); }
  // The next picture to save, now counted as being saved.
  PictureTask Take();
  // A picture taken is done with; failure is empty when it was saved.
  void Finished(std::size_t sequence, std::exception_ptr failure);
  // Once one picture failed, the rest are dropped unsaved.
  bool Failed() const { return static_cast<bool>(error_); }
  const std::exception_ptr& Error() const { return error_; }
  std::size_t FirstFailed() const { return failed_; }

 private:
  std::deque<PictureTask> waiting_;
  int busy_ = 0;
  std::exception_ptr error_;
  std::size_t failed_ = IPictureSink::kNoFailure;
};

// Saves a task's picture, returning the failure instead of throwing it.
std::exception_ptr SavePictureTask(const PictureTask& task);

}  // namespace zor
