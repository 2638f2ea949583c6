/*
 * Makes finished batches permanent in a fixed order: sync the written files, append the catalogue
 * entries, then record the sources. Hand does this on the caller's thread, or queues the batch for
 * Run, which joins everything waiting into one. With a thread running, the queue and the busy,
 * stop and failure state are shared under mutex_, and cv_ wakes both sides. The first failure is
 * kept and rethrown by later calls of Hand and Wait.
 */
#include "engine/generator/catalogue_flusher.h"

#include <iterator>
#include <string>

#include "engine/core/atomic_file.h"
#include "engine/core/errors.h"

namespace zor {

void CatalogueBatch::Append(CatalogueBatch&& later) {
  entries.insert(entries.end(), std::make_move_iterator(later.entries.begin()),
                 std::make_move_iterator(later.entries.end()));
  // Numbers must grow in step with entries, because Catalogue compares the two by index.
  numbers.insert(numbers.end(), later.numbers.begin(), later.numbers.end());
  sources.insert(sources.end(), std::make_move_iterator(later.sources.begin()),
                 std::make_move_iterator(later.sources.end()));
}

TCatalogueFlusher::TCatalogueFlusher(TDatabase& db, const TDatabaseWriteLock& held, bool background)
    : db_(db), held_(held) {
  if (background) thread_ = std::thread([this] { Run(); });
}

TCatalogueFlusher::~TCatalogueFlusher() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void TCatalogueFlusher::Catalogue(const CatalogueBatch& batch) {
  if (!batch.entries.empty()) {
    // One sync for the whole batch: its files are many and small.
    if (!SyncFileSystem(db_.DataDirectory().empty() ? std::string(".") : db_.DataDirectory()))
      throw ZorError("Cannot bring the pictures and patterns written to " + db_.DataDirectory() + " to disk");
    const std::vector<std::int32_t> numbers = db_.AppendFontEntries(batch.entries);
    for (std::size_t i = 0; i < numbers.size(); ++i)
      if (numbers[i] != batch.numbers[i])
        throw ZorError("Cannot enter \"" + EntryTitle(batch.entries[i]) + "\" in the catalogue " +
                       db_.CatalogueFileName() + " as font " + std::to_string(batch.numbers[i]));
  }
  // A batch may carry sources alone, from jobs merged into fonts catalogued earlier; it then needs
  // no sync.
  if (!batch.sources.empty()) AddFontSources(db_, held_, batch.sources);
}

void TCatalogueFlusher::Hand(CatalogueBatch batch) {
  if (!thread_.joinable()) {
    if (failure_) std::rethrow_exception(failure_);
    try {
      Catalogue(batch);
    } catch (...) {
      failure_ = std::current_exception();
      throw;
    }
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (failure_) std::rethrow_exception(failure_);
    queue_.push_back(std::move(batch));
  }
  cv_.notify_all();
}

void TCatalogueFlusher::Wait() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: Run takes a batch off it before cataloguing, and busy_ covers
  // that stretch.
  cv_.wait(lock, [&] { return queue_.empty() && !busy_; });
  if (failure_) std::rethrow_exception(failure_);
}

void TCatalogueFlusher::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    cv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    // stop_ only ends the loop once the queue is drained, so batches waiting at destruction are
    // still catalogued.
    if (queue_.empty()) return;
    // Everything handed in meanwhile goes to disk with one sync.
    CatalogueBatch batch = std::move(queue_.front());
    queue_.pop_front();
    for (; !queue_.empty(); queue_.pop_front()) batch.Append(std::move(queue_.front()));
    busy_ = true;
    // Disk work runs unlocked, so Hand can go on queueing meanwhile.
    lock.unlock();
    std::exception_ptr failure;
    try {
      Catalogue(batch);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    busy_ = false;
    if (failure && !failure_) failure_ = failure;
    // Batches queued during the failing one are dropped, which also lets Wait wake and throw.
    if (failure_) queue_.clear();
    cv_.notify_all();
  }
}

}  // namespace zor
