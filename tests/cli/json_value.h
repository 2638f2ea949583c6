/*
 * Reads one JSON text into a tree of values that tests query by key or index. Parse reads a single
 * value by recursive descent and refuses leftovers: the next character picks the branch, and value
 * calls itself for nested members and items. The parsing methods share one position, i_, which
 * only moves forward; blanks are skipped before value is called, so it starts on the value's first
 * character. Syntax errors throw std::runtime_error, failed lookups std::out_of_range.
 */
#pragma once
// A strict JSON reader for checking the tool's output: anything that is not
// well-formed JSON (RFC 8259) makes Parse throw.
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zor::test {

// kind tells which other fields count; the rest keep their defaults, so a fresh JsonValue is
// already a null. The vectors may name JsonValue while it is still incomplete, which std::vector
// allows since C++17.
struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;  // strings; also the literal text of numbers
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;  // in order

  // A linear search: of duplicate keys the first wins, though members keeps both. On anything but
  // an object members is empty, so this throws as for a missing key.
  const JsonValue& operator[](const std::string& key) const {
    for (const auto& m : members)
      if (m.first == key) return m.second;
    throw std::out_of_range("no key " + key);
  }
  bool has(const std::string& key) const {
    for (const auto& m : members)
      if (m.first == key) return true;
    return false;
  }
  const JsonValue& operator[](std::size_t i) const { return items.at(i); }
};

class JsonParser {
 public:
  static JsonValue Parse(const std::string& s) {
    JsonParser p(s);
    p.ws();
    JsonValue v = p.value();
    p.ws();
    // value stops at the end of the first complete value: 01 is read as the number 0, and the 1
    // left over is refused here.
    if (p.i_ != s.size()) p.fail("trailing text");
    return v;
  }

 private:
  explicit JsonParser(const std::string& s) : s_(s) {}
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("bad JSON at " + std::to_string(i_) + ": " + what);
  }
  void ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  }
  // The '\0' given at the end matches no case and no expected character, so cut-off text fails in
  // the callers without bounds checks of their own.
  char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  void expect(char c) {
    if (peek() != c) fail(std::string("expected ") + c);
    ++i_;
  }
  void literal(const char* word) {
    for (const char* p = word; *p; ++p) expect(*p);
  }
  JsonValue value() {
    JsonValue v;
    switch (peek()) {
      case '{': {
        v.kind = JsonValue::Kind::Object;
        ++i_;
        ws();
        if (peek() == '}') { ++i_; return v; }
        while (true) {
          ws();
          if (peek() != '"') fail("key expected");
          std::string k = string();
          ws();
          expect(':');
          ws();
          v.members.emplace_back(k, value());
          ws();
          // A comma must be followed by another key, so {"a":1,} ends in "key expected".
          if (peek() == ',') { ++i_; continue; }
          expect('}');
          return v;
        }
      }
      case '[': {
        v.kind = JsonValue::Kind::Array;
        ++i_;
        ws();
        if (peek() == ']') { ++i_; return v; }
        while (true) {
          ws();
          v.items.push_back(value());
          ws();
          // After a comma value must find an item, so [1,] ends in the "value expected" of number.
          if (peek() == ',') { ++i_; continue; }
          expect(']');
          return v;
        }
      }
      case '"':
        v.kind = JsonValue::Kind::String;
        v.text = string();
        return v;
      case 't': literal("true"); v.kind = JsonValue::Kind::Bool; v.boolean = true; return v;
      case 'f': literal("false"); v.kind = JsonValue::Kind::Bool; return v;
      case 'n': literal("null"); return v;
      default: return number();
    }
  }
  JsonValue number() {
    const std::size_t start = i_;
    if (peek() == '-') ++i_;
    if (peek() == '0') ++i_;
    else if (peek() >= '1' && peek() <= '9') while (peek() >= '0' && peek() <= '9') ++i_;
    else fail("value expected");
    if (peek() == '.') {
      ++i_;
      if (!(peek() >= '0' && peek() <= '9')) fail("digit expected");
      while (peek() >= '0' && peek() <= '9') ++i_;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++i_;
      if (peek() == '+' || peek() == '-') ++i_;
      if (!(peek() >= '0' && peek() <= '9')) fail("digit expected");
      while (peek() >= '0' && peek() <= '9') ++i_;
    }
    JsonValue v;
    v.kind = JsonValue::Kind::Number;
    // The literal is kept because a double cannot hold each one exactly, for example
    // 9007199254740993.
    v.text = s_.substr(start, i_ - start);
    v.number = std::strtod(v.text.c_str(), nullptr);
    return v;
  }
  std::string string() {
    expect('"');
    std::string out;
    while (true) {
      if (i_ >= s_.size()) fail("unterminated string");
      // Unsigned, because where char is signed a UTF-8 byte such as 0xC3 would be negative and
      // fail the control character test below.
      const unsigned char c = static_cast<unsigned char>(s_[i_++]);
      if (c == '"') return out;
      if (c < 0x20) fail("raw control character");
      if (c != '\\') { out += char(c); continue; }
      const char e = peek();
      ++i_;
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          // Checked before the loop, which reads four characters without looking for the end.
          if (i_ + 4 > s_.size()) fail("short \\u");
          unsigned code = 0;
          for (int k = 0; k < 4; ++k) {
            const char h = s_[i_++];
            code <<= 4;
            if (h >= '0' && h <= '9') code |= unsigned(h - '0');
            else if (h >= 'a' && h <= 'f') code |= unsigned(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') code |= unsigned(h - 'A' + 10);
            else fail("bad \\u digit");
          }
          // Encodes the code as one to three UTF-8 bytes: 0xE9 gives C3 A9, and 0x20AC gives E2 82
          // AC.
          if (code < 0x80) out += char(code);
          else if (code < 0x800) { out += char(0xC0 | (code >> 6)); out += char(0x80 | (code & 0x3F)); }
          else { out += char(0xE0 | (code >> 12)); out += char(0x80 | ((code >> 6) & 0x3F)); out += char(0x80 | (code & 0x3F)); }
          break;
        }
        default: fail("bad escape");
      }
    }
  }
  // A reference, not a copy: the text must outlive the parser, as it does within Parse.
  const std::string& s_;
  std::size_t i_ = 0;
};

}  // namespace zor::test
