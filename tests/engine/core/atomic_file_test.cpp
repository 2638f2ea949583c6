/*
 * Checks that an atomic write either puts the complete new bytes in place or reports an error and
 * leaves the folder as it was. Each test works in its own sandbox and counts directory entries
 * afterwards, since a leftover temporary file would show up only there. Errors are matched by path
 * and by the system's own text for the cause.
 */
#include "engine/core/atomic_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "engine/core/fd_file.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

std::size_t Entries(const fs::path& dir) {
  // A default-constructed iterator marks the end; subfolders count as one entry and are not
  // entered.
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(WriteFileAtomically, ReplacesTheFileKeepingItsPermissions) {
  test::Sandbox box;
  box.writeFile("f", "old");
  // This mode differs from the 0644 of a new file, so losing the old permissions would be noticed.
  fs::permissions(box / "f", fs::perms(0600));
  const FileResult r = WriteFileAtomically(box / "f", "new bytes");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r.error().empty());
  EXPECT_EQ(box.readFile("f"), "new bytes");
  EXPECT_EQ(fs::status(box / "f").permissions() & fs::perms::all, fs::perms(0600));
  ASSERT_TRUE(WriteFileAtomically(box / "g", "", false));
  EXPECT_EQ(fs::status(box / "g").permissions() & fs::perms::all, fs::perms(0644));
  EXPECT_EQ(Entries(box.path()), 2u);  // no temporary file left
}

TEST(WriteFileAtomically, FailureNamesTheFileAndTheCause) {
  test::Sandbox box;
  box.writeFile("plain", "x");
  fs::create_directory(box / "folder");
  const struct {
    const char* target;
    int error;
  } cases[] = {
      {"missing/f", ENOENT},  // no folder to write in
      {"plain/f", ENOTDIR},   // a file where the folder should be
      {"folder", EISDIR},     // a folder of the file's name
  };
  for (const auto& c : cases) {
    const fs::path target = box / c.target;
    const FileResult r = WriteFileAtomically(target, "bytes");
    EXPECT_FALSE(r) << c.target;
    // The message has to begin with the full target path.
    EXPECT_EQ(r.error().rfind(target.string() + ": ", 0), 0u) << r.error();
    EXPECT_NE(r.error().find(ErrnoText(c.error)), std::string::npos) << r.error();
  }
  EXPECT_EQ(box.readFile("plain"), "x");
  EXPECT_TRUE(fs::is_directory(box / "folder"));
  EXPECT_EQ(Entries(box / "folder"), 0u);
  // The two entries are "plain" and "folder", both made above.
  EXPECT_EQ(Entries(box.path()), 2u);  // temporaries removed
}

TEST(SyncFileSystem, NamesAPathItCannotOpen) {
  test::Sandbox box;
  EXPECT_TRUE(SyncFileSystem(box.path()));
  const FileResult r = SyncFileSystem(box / "missing");
  EXPECT_FALSE(r);
  EXPECT_NE(r.error().find("missing"), std::string::npos) << r.error();
}

}  // namespace
}  // namespace zor
