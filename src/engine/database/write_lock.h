#pragma once
#include <functional>
#include <string>

namespace zor {

// How a writer meets another writer of the same database: fail at once
// (the default), or wait for it, with onWait called once, before waiting,
// with the database's directory (so the caller can say what it waits for).
struct WriteLockPolicy {
  bool wait = false;
  std::function<void(const std::string& directory)> onWait;
};

// The right to write one database, held for a writer's whole write: an
// exclusive flock on the lock file ".lock" in the database's directory.
// The file is created when missing (never through a symbolic link) and
// never deleted, so every writer locks the same file. Readers never take
// it. The lock is per open file: a second lock of the same database in one
// process waits for or fails against the first, like another process.
// Released when the object is destroyed (or its process ends).
class TDatabaseWriteLock {
 public:
  static constexpr const char* kFileName = ".lock";

  // Takes the lock of the database in dir (which must exist) as policy says.
  // Throws ZorError naming the database when another writer holds it and
  // policy does not wait ("another writer is at work"), and naming the lock
  // file when it cannot be opened (a link, not a regular file, no rights).
  static TDatabaseWriteLock Acquire(const std::string& dir, const WriteLockPolicy& policy = {});

  TDatabaseWriteLock(TDatabaseWriteLock&& other) noexcept;
  TDatabaseWriteLock& operator=(TDatabaseWriteLock&& other) noexcept;
  TDatabaseWriteLock(const TDatabaseWriteLock&) = delete;
  TDatabaseWriteLock& operator=(const TDatabaseWriteLock&) = delete;
  ~TDatabaseWriteLock();

  // The database directory as given, ending in "/" (empty: the working directory).
  const std::string& Directory() const { return dir_; }
  // True when this lock is for the database in dir (same directory on disk).
  bool Covers(const std::string& dir) const;

 private:
  TDatabaseWriteLock(std::string dir, int fd) : dir_(std::move(dir)), fd_(fd) {}
  std::string dir_;
  int fd_ = -1;
};

}  // namespace zor
