#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zor::cli {

// A small streaming JSON writer for the tool's machine-readable output.
// Commas and nesting are tracked; the caller opens and closes in order.
class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  // The key of the next value inside an object.
  JsonWriter& key(std::string_view name);
  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(long long number);
  JsonWriter& value(int number) { return value(static_cast<long long>(number)); }
  // Printed with 17 significant digits, so it reads back as the same double.
  JsonWriter& value(double number);
  JsonWriter& value(bool flag);
  JsonWriter& null();

  const std::string& str() const { return out_; }

 private:
  void separate();
  std::string out_;
  std::vector<bool> first_;  // per open container: nothing written in it yet
  bool afterKey_ = false;
};

// The text as a JSON string literal, always UTF-8: the bytes are read as
// EightBitToUtf8 reads them (UTF-8 kept, other bytes as Windows-1252);
// quotes, backslashes and control characters (C0, DEL and C1) escaped.
std::string JsonString(std::string_view text);
// "%.17g"; non-finite values (which JSON cannot hold) become null.
std::string JsonNumber(double number);

}  // namespace zor::cli
