/*
 * Checks that a TWorkerPool hands each job to all its threads, with the calling thread as worker
 * 0, and that Run comes back after the last of them, even when one throws. The jobs record what
 * happened in shared counters or under a mutex, and the caller inspects them after Run. The last
 * test compares UsableCores with the affinity mask.
 */
#include "engine/core/worker_pool.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zor {
namespace {

TEST(WorkerPool, EveryThreadRunsEachJobOnceAndTheCallerIsWorkerZero) {
  for (const int threads : {0, 1, 2, 5}) {
    TWorkerPool pool(threads);
    const int n = std::max(threads, 1);
    ASSERT_EQ(pool.Threads(), n);
    // Many jobs in a row: a wake-up lost between two of them would hang here.
    for (int job = 0; job < 300; ++job) {
      std::mutex m;
      // A multiset keeps repeats, so a worker that ran twice would show.
      std::multiset<int> workers;
      std::thread::id caller;
      pool.Run([&](int worker) {
        std::lock_guard lock(m);
        workers.insert(worker);
        if (worker == 0) caller = std::this_thread::get_id();
      });
      ASSERT_EQ(workers.size(), static_cast<std::size_t>(n)) << "job " << job;
      for (int w = 0; w < n; ++w) ASSERT_EQ(workers.count(w), 1u) << "job " << job << " worker " << w;
      ASSERT_EQ(caller, std::this_thread::get_id());
    }
  }
}

TEST(WorkerPool, RunReturnsOnlyWhenEveryThreadIsDone) {
  TWorkerPool pool(4);
  std::atomic<int> finished{0};
  pool.Run([&](int worker) {
    // The caller finishes at once while the others sleep, so a Run that returned early would leave
    // the count below 4.
    if (worker != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    finished.fetch_add(1);
  });
  EXPECT_EQ(finished.load(), 4);
}

TEST(WorkerPool, AnExceptionOfAnyThreadReachesTheCallerAndThePoolGoesOn) {
  TWorkerPool pool(3);
  // Worker 0 throws on the caller's own thread, worker 2 on a thread of the pool.
  for (const int thrower : {0, 2}) {
    std::atomic<int> ran{0};
    EXPECT_THROW(pool.Run([&](int worker) {
      ran.fetch_add(1);
      if (worker == thrower) throw std::runtime_error("piece failed");
    }),
                 std::runtime_error)
        << "thrower " << thrower;
    EXPECT_EQ(ran.load(), 3);
  }
  std::atomic<int> ran{0};
  pool.Run([&](int) { ran.fetch_add(1); });
  EXPECT_EQ(ran.load(), 3);
}

// A process held to fewer cores (a container's CPU set, taskset) counts
// only those.
TEST(UsableCores, FollowTheAffinityMask) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(UsableCores(), CPU_COUNT(&all));
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(UsableCores(), 1);
  // Without this, later tests in the same process would stay on one core.
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

}  // namespace
}  // namespace zor
