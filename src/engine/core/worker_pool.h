#pragma once
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zor {

// The cores this process may run on (its affinity mask, which a container's
// CPU set narrows), at least 1.
int UsableCores();

// A fixed set of threads kept for jobs that run on all of them at once, the
// calling thread among them, so that a job costs no thread start-ups. One
// job at a time: Run is not to be called from two threads at once.
class TWorkerPool {
 public:
  // threads counts the calling thread; less than 1 counts as 1.
  explicit TWorkerPool(int threads);
  ~TWorkerPool();
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  int Threads() const { return static_cast<int>(threads_.size()) + 1; }

  // Runs job(worker) once on every thread, worker being its number (0 = the
  // calling thread, which runs it here), and returns when all have
  // returned. The first exception a job throws is thrown here then.
  using Job = std::function<void(int worker)>;
  void Run(const Job& job);

 private:
  void Work(int worker);
  void Keep(std::exception_ptr error);

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable done_;
  // Guarded by mutex_.
  const Job* job_ = nullptr;
  unsigned long long jobs_ = 0;  // counts jobs, so a thread runs each once
  int busy_ = 0;                 // threads still in the current job
  bool stop_ = false;
  std::exception_ptr error_;
};

}  // namespace zor
