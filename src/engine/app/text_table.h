#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace zor {

// Texts handled by the program are at most this many bytes long.
inline constexpr std::size_t kMaxTextLength = 255;

// The first at most `limit` bytes of text. A cut never splits a UTF-8
// sequence: it moves back to the start of a character that would not fit.
std::string_view CutText(std::string_view text, std::size_t limit = kMaxTextLength);

// The table of texts keyed by number: captions, messages, tips and the data
// rows (foundries, ranking thresholds). A number the table lacks reads as the
// empty text.
//
// Source format (resources/texts.txt, UTF-8): one text per line as
//   <number> "<text>"
// where the text is everything between the first and the last double quote of
// the line, taken literally (no escapes); only blanks may stand between the
// number and the first quote. Blank lines and lines starting with '#' are
// comments. Lines may end in LF or CR LF; a leading UTF-8 byte order mark is
// ignored. A later line for the same number replaces an earlier one. Texts
// longer than kMaxTextLength are cut.
class TextTable {
 public:
  TextTable() = default;
  // Lines that do not follow the format, and numbers outside 0..65535, are
  // skipped.
  static TextTable Parse(std::string_view source);
  // The table built into the program.
  static const TextTable& Builtin();

  std::string Text(int number) const;
  bool Has(int number) const { return texts_.count(number) != 0; }
  void Set(int number, std::string text) { texts_[number] = std::move(text); }
  std::size_t Size() const { return texts_.size(); }

 private:
  std::map<int, std::string> texts_;
};

// Shorthand for the built-in table.
inline std::string LoadText(int number) { return TextTable::Builtin().Text(number); }

std::string_view BuiltinTextTableData();  // generated from resources/texts.txt

}  // namespace zor
