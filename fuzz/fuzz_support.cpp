/*
 * Gives the fuzz entries a place of their own on disk and one way to stop on failure. The first
 * request for a directory creates the scratch directory of the process; later ones reuse it and
 * clear the named subdirectory they ask for. Failed checks, set-up and writes end in an abort,
 * which skips the destructor that removes the scratch files.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace zor::fuzz {
namespace {

struct Scratch {
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zorbalin-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so the path is taken from pattern only afterwards.
    if (!::mkdtemp(pattern.data())) Fail("cannot make the scratch directory");
    path = pattern;
    owner = ::getpid();
  }
  ~Scratch() {
    // A forked child (the kill trials of a test) must not remove the
    // parent's files.
    if (::getpid() != owner) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
  pid_t owner = 0;
};

}  // namespace

void Fail(const char* what) {
  std::fprintf(stderr, "zorbalin fuzz check failed: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

const std::string& ScratchDirectory() {
  static const Scratch scratch;
  return scratch.path;
}

std::string FreshDirectory(const std::string& name) {
  const std::string dir = ScratchDirectory() + "/" + name;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  if (ec) Fail("cannot make a directory for the input");
  return dir + "/";
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing first flushes the buffer, so a late write error also shows in the stream state.
  out.close();
  if (!out) Fail("cannot write a file for the input");
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zor::fuzz
