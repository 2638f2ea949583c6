/*
 * Checks FdFile, an owner of one file descriptor, together with RetryOnInterrupt and ReadFullyAt.
 * Files live in a sandbox made anew for each test that needs one. The tests follow a descriptor
 * from opening through reads and writes to closing, and look at what remains after a failure: an
 * error text made of name, action and cause, and the matching errno value. Ownership is checked
 * from outside by asking the system whether the descriptor number is still open.
 */
#include "engine/core/fd_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/sandbox.h"

namespace zor {
namespace {

// F_GETFD only reads the descriptor's flags and fails for a number that is not open. Ask before
// anything else is opened, since the system reuses freed numbers.
bool DescriptorOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(FdFile, FailedOpenNamesThePathAndTheCause) {
  test::Sandbox box;
  const std::string path = (box / "missing").string();
  const FdFile f = FdFile::Open(path, O_RDONLY);
  EXPECT_FALSE(f.isOpen());
  EXPECT_EQ(f.errorNumber(), ENOENT);
  EXPECT_EQ(f.error(), path + ": cannot open: " + ErrnoText(ENOENT));
  EXPECT_EQ(FdFile::Open("", O_RDONLY).errorNumber(), ENOENT);
}

TEST(FdFile, WritesAndReadsWholeBuffersAtOffsets) {
  test::Sandbox box;
  const std::string path = (box / "data").string();
  FdFile f = FdFile::Open(path, O_RDWR | O_CREAT);
  ASSERT_TRUE(f.isOpen()) << f.error();
  EXPECT_EQ(f.type(), static_cast<mode_t>(S_IFREG));
  // Writing at 6 first leaves a gap that the second write fills only up to byte 4. Byte 5 is never
  // written, yet it counts towards the size: 6 + 5 = 11.
  ASSERT_TRUE(f.writeAt("world", 5, 6));
  ASSERT_TRUE(f.writeAt("hello", 5, 0));
  EXPECT_EQ(f.size(), 11);
  char buf[16] = {};
  EXPECT_EQ(f.readAt(buf, 5, 6), 5u);
  EXPECT_EQ(std::string(buf, 5), "world");
  // Fewer bytes only at the end of the file, without an error.
  EXPECT_EQ(f.readAt(buf, 10, 8), 3u);
  // A short count alone cannot tell the end of the file from a failure, so errno has to be 0 here.
  // It is read straight away because later calls may change it.
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(std::string(buf, 3), "rld");
  ASSERT_TRUE(f.truncate(5));
  EXPECT_EQ(f.size(), 5);
  EXPECT_TRUE(f.sync());
  EXPECT_TRUE(f.error().empty());
}

TEST(FdFile, SequentialWriteAndReadOfTheWholeFile) {
  test::Sandbox box;
  const std::string path = (box / "seq").string();
  const std::string text(20000, 'x');  // more than one read's buffer
  {
    FdFile f = FdFile::Open(path, O_WRONLY | O_CREAT | O_TRUNC);
    ASSERT_TRUE(f.writeAll(text));
    ASSERT_TRUE(f.close());
  }
  FdFile f = FdFile::Open(path, O_RDONLY);
  std::string back;
  ASSERT_TRUE(f.readAll(back));
  EXPECT_EQ(back, text);
}

TEST(FdFile, FailedWriteKeepsTheCause) {
  test::Sandbox box;
  box.writeFile("ro", "x");
  const std::string path = (box / "ro").string();
  FdFile f = FdFile::Open(path, O_RDONLY);
  ASSERT_TRUE(f.isOpen());
  // The descriptor is valid but was opened for reading only, and the system reports that as EBADF
  // too.
  EXPECT_FALSE(f.writeAt("y", 1, 0));
  EXPECT_EQ(f.errorNumber(), EBADF);
  EXPECT_EQ(f.error(), path + ": cannot write: " + ErrnoText(EBADF));
  EXPECT_EQ(box.readFile("ro"), "x");
}

TEST(FdFile, OwnsItsDescriptorAcrossMovesAndRefusals) {
  test::Sandbox box;
  box.writeFile("f", "abc");
  int fd = -1;
  {
    FdFile a = FdFile::Open((box / "f").string(), O_RDONLY);
    // The number is kept in a plain variable so that it can still be checked after the objects
    // that owned it are gone.
    fd = a.get();
    FdFile b = std::move(a);
    EXPECT_FALSE(a.isOpen());
    EXPECT_EQ(b.get(), fd);
    EXPECT_TRUE(DescriptorOpen(fd));
    FdFile c;
    c = std::move(b);
    EXPECT_EQ(c.get(), fd);
    EXPECT_EQ(c.name(), (box / "f").string());
  }
  // The descriptor went from a to b to c, so the end of c's life must have closed it.
  EXPECT_FALSE(DescriptorOpen(fd));

  FdFile d = FdFile::Open((box / "f").string(), O_RDONLY);
  fd = d.get();
  // Refusing closes the descriptor and keeps the given text as it stands, without the path in
  // front.
  d.refuse("f is not what was wanted", EINVAL);
  EXPECT_FALSE(d.isOpen());
  EXPECT_FALSE(DescriptorOpen(fd));
  EXPECT_EQ(d.error(), "f is not what was wanted");
  EXPECT_EQ(d.errorNumber(), EINVAL);

  FdFile e = FdFile::Open((box / "f").string(), O_RDONLY);
  fd = e.release();
  EXPECT_FALSE(e.isOpen());
  // Closing after release succeeds with nothing to do and must leave the released descriptor open.
  EXPECT_TRUE(e.close());
  EXPECT_TRUE(DescriptorOpen(fd));  // the new owner closes it
  ::close(fd);
}

TEST(RetryOnInterrupt, RepeatsOnlyCallsInterruptedBySignals) {
  struct Case {
    const char* name;
    int failures;  // results of -1 before the call succeeds
    int error;     // errno of those failures
    int calls;     // calls made
    int result;
  };
  const Case cases[] = {
      {"succeeds at once", 0, 0, 1, 7},
      {"interrupted twice", 2, EINTR, 3, 7},
      {"a real failure is not repeated", 1, EIO, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    const int r = RetryOnInterrupt([&] {
      // The counter rises on each call, failed or not. With two failures the calls see 0, 1 and 2,
      // and the third returns 7.
      if (calls++ < c.failures) {
        errno = c.error;
        return -1;
      }
      return 7;
    });
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(r, c.result);
  }
}

TEST(ReadFullyAt, ReadsUpToTheEndOfTheFile) {
  test::Sandbox box;
  box.writeFile("f", "abcdef");
  const FdFile f = FdFile::Open((box / "f").string(), O_RDONLY);
  char buf[8] = {};
  EXPECT_EQ(ReadFullyAt(f.get(), buf, 3, 2), 3u);
  EXPECT_EQ(std::string(buf, 3), "cde");
  EXPECT_EQ(ReadFullyAt(f.get(), buf, 8, 4), 2u);
  EXPECT_EQ(std::string(buf, 2), "ef");
  EXPECT_EQ(errno, 0);  // the end, not an error
  // A bad descriptor also yields 0 bytes, so only errno separates it from a read at the end.
  EXPECT_EQ(ReadFullyAt(-1, buf, 8, 0), 0u);
  EXPECT_EQ(errno, EBADF);
}

TEST(FdFile, OpenAtNamesTheWholePath) {
  test::Sandbox box;
  box.writeFile("sub/x", "1");
  FdFile dir = FdFile::Open((box / "sub").string(), O_RDONLY | O_DIRECTORY);
  ASSERT_TRUE(dir.isOpen());
  // The file is looked up as x inside dir, while the longer name serves for messages. dir must
  // stay open until both calls are done.
  const FdFile x = FdFile::OpenAt(dir.get(), "x", "shown/x", O_RDONLY);
  EXPECT_TRUE(x.isOpen());
  const FdFile y = FdFile::OpenAt(dir.get(), "y", "shown/y", O_RDONLY);
  EXPECT_EQ(y.error(), "shown/y: cannot open: " + ErrnoText(ENOENT));
}

}  // namespace
}  // namespace zor
