/*
 * Creates databases and ties their creation to the write lock of their directory. A build first
 * takes the lock, which it then passes to EnsureDatabase as proof of ownership; CreateNewDatabase
 * takes a lock itself for the length of the call.
 */
#include "engine/generator/database_creation.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/core/errors.h"

namespace zor {

TDatabaseWriteLock LockDatabaseForWriting(const std::string& dir, const WriteLockPolicy& policy) {
  if (!dir.empty()) {
    // With ec, a directory that exists already counts as success and a failure becomes a ZorError
    // instead of a filesystem exception.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw ZorError("Cannot create the directory " + dir + ": " + ec.message());
  }
  return TDatabaseWriteLock::Acquire(dir, policy);
}

void RequireWriteLock(const TDatabase& db, const TDatabaseWriteLock& held) {
  if (!held.Covers(db.DataDirectory()))
    throw std::invalid_argument("the write lock held is not the one of the database " + db.DataDirectory());
}

void EnsureDatabase(const TDatabase& db, const TDatabaseWriteLock& held) {
  // Checked before anything is created, so a lock on another directory changes nothing here.
  RequireWriteLock(db, held);
  TDatabaseHandles handles;
  handles.SetDatabaseDirectory(0, db.DataDirectory());
  if (handles.DatabaseHasCatalogue(0)) return;
  if (!handles.CreateDatabase(0)) throw ZorError("Cannot create a database in " + db.DataDirectory());
  handles.CloseDatabase(0);
}

bool CreateNewDatabase(TDatabaseHandles& handles, int h, const WriteLockPolicy& policy) {
  const TDatabaseWriteLock lock = TDatabaseWriteLock::Acquire(handles.DatabaseDirectory(h), policy);
  return handles.CreateDatabase(h);
}

}  // namespace zor
