/*
 * Runs one job on a fixed set of threads and the caller together. Run publishes the job under the
 * mutex and raises jobs_; each thread compares that with its own count, runs the job and lowers
 * busy_, and the last one wakes Run.
 */
#include "engine/core/worker_pool.h"

#include <sched.h>

#include <algorithm>

namespace zor {

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

TWorkerPool::TWorkerPool(int threads) {
  for (int w = 1; w < threads; ++w) threads_.emplace_back([this, w] { Work(w); });
}

TWorkerPool::~TWorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  start_.notify_all();
  for (auto& t : threads_) t.join();
}

void TWorkerPool::Keep(std::exception_ptr error) {
  std::lock_guard lock(mutex_);
  if (!error_) error_ = std::move(error);
}

void TWorkerPool::Work(int worker) {
  unsigned long long seen = 0;
  for (;;) {
    const Job* job;
    {
      std::unique_lock lock(mutex_);
      // Comparing counts means a notification sent before this thread began to wait is not lost.
      start_.wait(lock, [&] { return stop_ || jobs_ != seen; });
      if (stop_) return;
      seen = jobs_;
      job = job_;
    }
    try {
      (*job)(worker);
    } catch (...) {
      Keep(std::current_exception());
    }
    std::lock_guard lock(mutex_);
    if (--busy_ == 0) done_.notify_one();
  }
}

void TWorkerPool::Run(const Job& job) {
  if (threads_.empty()) {
    job(0);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    job_ = &job;
    error_ = nullptr;
    busy_ = static_cast<int>(threads_.size());
    ++jobs_;
  }
  start_.notify_all();
  // An exception must not leave Run yet: the other threads still use job through a pointer to the
  // caller's object.
  try {
    job(0);
  } catch (...) {
    Keep(std::current_exception());
  }
  std::exception_ptr error;
  {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return busy_ == 0; });
    job_ = nullptr;
    error = std::move(error_);
    error_ = nullptr;
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace zor
