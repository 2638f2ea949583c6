#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace zor {

// The outcome of a file operation: success, or the cause of the failure as
// a message naming the file ("<path>: cannot write: No space left on device").
class FileResult {
 public:
  static FileResult Success() { return FileResult(); }
  static FileResult Failure(std::string why) { return FileResult(std::move(why)); }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  // Empty on success.
  const std::string& error() const { return error_; }

 private:
  FileResult() = default;
  explicit FileResult(std::string why) : ok_(false), error_(std::move(why)) {}
  bool ok_ = true;
  std::string error_;
};

// Replaces path with the given bytes so that a crash at any moment leaves
// either the old file or the new one: the bytes go to a temporary file in the
// same directory, are flushed to disk and renamed over the old file, and the
// directory is flushed too. On failure the old file stays and the result
// says why. A symbolic link at path is refused, not replaced. With flush false nothing is flushed: for many new files at once,
// which the caller brings to disk together with SyncFileSystem before
// anything refers to them.
FileResult WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, bool flush = true);

// Flushes a directory's entries to disk (after creating or renaming in it).
void SyncDirectory(const std::filesystem::path& dir);

// Brings everything written to the file system that holds path to disk, in
// one go.
FileResult SyncFileSystem(const std::filesystem::path& path);

}  // namespace zor
