/*
 * Writes compact JSON by appending to one string as the calls come in. first_ is a stack with one
 * flag for each open object or array, true until its first member is written, and afterKey_ tells
 * that a value is due; separate uses both to place commas. Nothing checks the structure, so
 * callers must balance begin and end and give a key before each value in an object.
 */
#include "cli/json.h"

#include <cmath>
#include <cstdio>

#include "engine/core/text_encoding.h"

namespace zor::cli {

std::string JsonString(std::string_view text) {
  const std::string utf8 = EightBitToUtf8(text);
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default: {
        // 0x100 lies outside the range of a byte, so it cannot be mistaken for a control.
        unsigned control = 0x100;  // none
        if (c < 0x20 || c == 0x7F) control = c;
        // The C1 controls (U+0080 .. U+009F) act on terminals as escapes do.
        const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
        if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
          control = next;
          ++i;
        }
        if (control == 0x100) {
          out += char(c);
          break;
        }
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04X", control);
        out += buf;
      }
    }
  }
  out += '"';
  return out;
}

std::string JsonNumber(double number) {
  // JSON has no notation for infinity or NaN.
  if (!std::isfinite(number)) return "null";
  char buf[64];
  // 17 significant digits let a double be read back exactly.
  std::snprintf(buf, sizeof buf, "%.17g", number);
  return buf;
}

void JsonWriter::separate() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) out_ += ',';
    first_.back() = false;
  }
}

JsonWriter& JsonWriter::beginObject() {
  // Must run before the push, since the comma belongs to the enclosing container.
  separate();
  out_ += '{';
  first_.push_back(true);
  return *this;
}
JsonWriter& JsonWriter::endObject() {
  out_ += '}';
  first_.pop_back();
  return *this;
}
JsonWriter& JsonWriter::beginArray() {
  separate();
  out_ += '[';
  first_.push_back(true);
  return *this;
}
JsonWriter& JsonWriter::endArray() {
  out_ += ']';
  first_.pop_back();
  return *this;
}
JsonWriter& JsonWriter::key(std::string_view name) {
  separate();
  out_ += JsonString(name);
  out_ += ':';
  afterKey_ = true;
  return *this;
}
JsonWriter& JsonWriter::value(std::string_view text) {
  separate();
  out_ += JsonString(text);
  return *this;
}
JsonWriter& JsonWriter::value(long long number) {
  separate();
  out_ += std::to_string(number);
  return *this;
}
JsonWriter& JsonWriter::value(double number) {
  separate();
  out_ += JsonNumber(number);
  return *this;
}
JsonWriter& JsonWriter::value(bool flag) {
  separate();
  out_ += flag ? "true" : "false";
  return *this;
}
JsonWriter& JsonWriter::null() {
  separate();
  out_ += "null";
  return *this;
}

}  // namespace zor::cli
