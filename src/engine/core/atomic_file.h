#pragma once
#include <filesystem>
#include <string_view>

namespace zor {

// Replaces path with the given bytes so that a crash at any moment leaves
// either the old file or the new one: the bytes go to a temporary file in the
// same directory, are flushed to disk and renamed over the old file, and the
// directory is flushed too. Returns false (leaving the old file) on failure.
// With flush false nothing is flushed: for many new files at once, which
// the caller brings to disk together with SyncFileSystem before anything
// refers to them.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, bool flush = true);

// Flushes a directory's entries to disk (after creating or renaming in it).
void SyncDirectory(const std::filesystem::path& dir);

// Brings everything written to the file system that holds path to disk, in
// one go; false when that failed.
bool SyncFileSystem(const std::filesystem::path& path);

}  // namespace zor
