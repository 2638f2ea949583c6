#pragma once
// Helpers shared by the fuzz entry functions: a scratch directory of the
// process, files written from fuzz bytes, and a reader that splits one input
// into parts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zor::fuzz {

// A directory made once per process under the system temp folder and
// removed at exit. Entry functions write their files below it.
const std::string& ScratchDirectory();
// A fresh, empty subdirectory of the scratch directory, for one input.
std::string FreshDirectory(const std::string& name);
// Replaces the file with the bytes; aborts when it cannot (a broken
// harness must not pass for a clean run).
void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);

// Stops the process with a message when a checked property fails; the
// fuzzer and the replay test both see it as a crash.
[[noreturn]] void Fail(const char* what);
inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// Consumes an input front to back.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t left() const { return size_ - pos_; }
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint16_t u16() {
    const std::uint16_t lo = byte();
    return static_cast<std::uint16_t>(lo | (byte() << 8));
  }
  // Up to n bytes.
  std::string_view bytes(std::size_t n) {
    n = n < left() ? n : left();
    std::string_view v(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return v;
  }
  // The bytes up to the next separator byte (dropped) or the end.
  std::string_view until(std::uint8_t separator) {
    std::size_t end = pos_;
    while (end < size_ && data_[end] != separator) ++end;
    std::string_view v(reinterpret_cast<const char*>(data_ + pos_), end - pos_);
    pos_ = end < size_ ? end + 1 : end;
    return v;
  }
  std::string_view rest() { return bytes(left()); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace zor::fuzz
