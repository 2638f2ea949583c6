#pragma once
#include <string>

#include "engine/database/database.h"
#include "engine/database/write_lock.h"

namespace zor {

// Creates dir (and its parents) when missing and takes the write lock of
// the database there, as TDatabaseWriteLock::Acquire does. Throws ZorError
// naming dir when it cannot be created or locked.
TDatabaseWriteLock LockDatabaseForWriting(const std::string& dir, const WriteLockPolicy& policy = {});

// Makes an empty database (catalogue files, DTA, PICT, TEXT, empty pattern
// files) in db's directory unless it holds a catalogue already. held must
// be the write lock of that database (else std::invalid_argument). Throws
// ZorError naming the directory when it cannot be created.
void EnsureDatabase(const TDatabase& db, const TDatabaseWriteLock& held);

// TDatabaseHandles::CreateDatabase of handle h under the write lock of its
// directory (which must exist), taken as policy says: the data-directory
// dialog's New. Throws ZorError when another writer is at work; false when
// the database could not be created.
bool CreateNewDatabase(TDatabaseHandles& handles, int h, const WriteLockPolicy& policy = {});

// Throws std::invalid_argument unless held is the write lock of db.
void RequireWriteLock(const TDatabase& db, const TDatabaseWriteLock& held);

}  // namespace zor
