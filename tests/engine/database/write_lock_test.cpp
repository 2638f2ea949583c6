/*
 * Checks the lock that keeps a database directory to one writer at a time, held through a .lock
 * file inside it. The tests take the lock directly or through ErrorOf, which reduces an attempt to
 * its error text. They go through refusal and release, waiting on another thread, lock files of
 * the wrong kind, directories spelled in different ways and a directory that does not exist.
 */
#include "engine/database/write_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/errors.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Returns an empty string when the lock could be taken. The lock is dropped again on leaving the
// try block, so a successful probe does not block the next one.
std::string ErrorOf(const std::string& dir, const WriteLockPolicy& policy = {}) {
  try {
    TDatabaseWriteLock lock = TDatabaseWriteLock::Acquire(dir, policy);
  } catch (const ZorError& e) {
    return e.what();
  }
  return {};
}

TEST(DatabaseWriteLock, ASecondWriterFailsNamingTheDatabaseUntilTheFirstLetsGo) {
  test::Sandbox box;
  const std::string dir = box.str() + "D";
  fs::create_directories(dir);
  {
    TDatabaseWriteLock first = TDatabaseWriteLock::Acquire(dir);
    EXPECT_EQ(first.Directory(), dir + "/");
    // Within one process too: a second lock is another open file.
    const std::string error = ErrorOf(dir);
    EXPECT_NE(error.find("Another writer is at work"), std::string::npos) << error;
    EXPECT_NE(error.find(dir + "/"), std::string::npos) << error;
    // Moving the lock keeps it held.
    TDatabaseWriteLock moved = std::move(first);
    // The moved-from object is still alive here; the lock must stay with its new owner until the
    // block ends and then be free, as the next probe shows.
    EXPECT_NE(ErrorOf(dir), "");
  }
  EXPECT_EQ(ErrorOf(dir), "");
  // The lock file stays, empty, for every later writer.
  EXPECT_TRUE(fs::is_regular_file(dir + "/.lock"));
  EXPECT_EQ(fs::file_size(dir + "/.lock"), 0u);
}

TEST(DatabaseWriteLock, AWaitingWriterIsToldOnceAndGetsTheLockWhenReleased) {
  test::Sandbox box;
  const std::string dir = box.str();
  // Kept in an optional so that reset() can release the lock at a chosen moment, while the waiter
  // is known to be waiting.
  std::optional<TDatabaseWriteLock> holder(TDatabaseWriteLock::Acquire(dir));
  std::mutex m;
  std::condition_variable cv;
  bool waiting = false;
  int notices = 0;
  std::string noticed;
  std::thread waiter([&] {
    WriteLockPolicy policy;
    policy.wait = true;
    policy.onWait = [&](const std::string& d) {
      // The callback runs during the waiter's Acquire, so the mutex guards what it shares with the
      // main thread.
      std::lock_guard lock(m);
      ++notices;
      noticed = d;
      waiting = true;
      cv.notify_all();
    };
    TDatabaseWriteLock lock = TDatabaseWriteLock::Acquire(dir, policy);
    // Held now: nobody else gets it.
    EXPECT_NE(ErrorOf(dir), "");
  });
  {
    std::unique_lock lock(m);
    // The predicate covers a notice that came before this wait began. Releasing the holder without
    // waiting for it could let the waiter in at once, with no notice to count.
    cv.wait(lock, [&] { return waiting; });
  }
  holder.reset();
  // After the join the counters can be read without the mutex.
  waiter.join();
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(noticed, dir);
  // Free again, without a notice when nobody holds it.
  WriteLockPolicy policy{true, [&](const std::string&) { ++notices; }};
  { TDatabaseWriteLock again = TDatabaseWriteLock::Acquire(dir, policy); }
  EXPECT_EQ(notices, 1);
}

// A lock file that is not a plain file of the database is refused with its
// name, and nothing outside is created or changed.
TEST(DatabaseWriteLock, RefusesALinkedOrNonRegularLockFile) {
  struct Case {
    const char* name;
    void (*plant)(const test::Sandbox& box);
    const char* message;
  };
  // Each plant function puts something else where the lock file belongs, before the first attempt
  // to lock. For the directory only the file name is expected in the message, not a particular
  // reason.
  const Case cases[] = {
      {"link to a file",
       [](const test::Sandbox& box) {
         box.writeFile("outside.txt", "user data");
         fs::create_symlink(box / "outside.txt", box / "D/.lock");
       },
       "symbolic link"},
      {"dangling link",
       [](const test::Sandbox& box) { fs::create_symlink(box / "created-by-lock", box / "D/.lock"); },
       "symbolic link"},
      {"fifo", [](const test::Sandbox& box) { ASSERT_EQ(::mkfifo((box / "D/.lock").c_str(), 0644), 0); },
       "not a regular file"},
      {"directory", [](const test::Sandbox& box) { fs::create_directories(box / "D/.lock"); }, ".lock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Sandbox box;
    fs::create_directories(box / "D");
    c.plant(box);
    const std::string error = ErrorOf(box.str() + "D");
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find(box.str() + "D/.lock"), std::string::npos) << error;
    // Opening the dangling link with leave to create would make its target, outside the database
    // directory.
    EXPECT_FALSE(fs::exists(box / "created-by-lock"));
    if (fs::exists(box / "outside.txt")) EXPECT_EQ(box.readFile("outside.txt"), "user data");
  }
}

TEST(DatabaseWriteLock, ALockCoversItsDatabaseByAnySpelling) {
  test::Sandbox box;
  fs::create_directories(box / "D");
  fs::create_directories(box / "E");
  fs::create_directory_symlink(box / "D", box / "L");
  // L is a link to D and E/../D leads back to it, so comparing path strings would miss both. A
  // path that does not exist counts as not covered rather than as an error.
  const TDatabaseWriteLock lock = TDatabaseWriteLock::Acquire(box.str() + "D/");
  EXPECT_TRUE(lock.Covers(box.str() + "D"));
  EXPECT_TRUE(lock.Covers(box.str() + "L/"));
  EXPECT_TRUE(lock.Covers(box.str() + "E/../D"));
  EXPECT_FALSE(lock.Covers(box.str() + "E"));
  EXPECT_FALSE(lock.Covers(box.str() + "missing"));
}

TEST(DatabaseWriteLock, AMissingDirectoryIsAnErrorNamingTheLockFile) {
  test::Sandbox box;
  const std::string error = ErrorOf(box.str() + "missing");
  EXPECT_NE(error.find(box.str() + "missing/.lock"), std::string::npos) << error;
  // A mistyped path must not leave a new directory behind.
  EXPECT_FALSE(fs::exists(box / "missing"));
}

}  // namespace
}  // namespace zor
