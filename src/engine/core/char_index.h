#pragma once

namespace zor {

constexpr int kCharCount = 62;

// "A".."Z" = 0..25, "a".."z" = 26..51, "0".."9" = 52..61; -1 for any other byte.
constexpr int CharIndex(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 65;
  if (c >= 'a' && c <= 'z') return c - 71;
  if (c >= '0' && c <= '9') return c + 4;
  return -1;
}
constexpr int CharIndex(char c) { return CharIndex(static_cast<unsigned char>(c)); }

// The letter of an index, or a blank for anything outside 0..61.
constexpr char IndexChar(int index) {
  if (index >= 0 && index <= 25) return static_cast<char>(index + 65);
  if (index >= 26 && index <= 51) return static_cast<char>(index + 71);
  if (index >= 52 && index <= 61) return static_cast<char>(index - 4);
  return ' ';
}

}  // namespace zor
