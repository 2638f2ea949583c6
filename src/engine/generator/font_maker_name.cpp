#include "engine/generator/font_maker_name.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/core/ascii.h"

namespace zor {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsLetterByte(char c) { return IsAsciiLetter(c) || static_cast<unsigned char>(c) >= 0x80; }

bool OneOf(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return EqualsIgnoringAsciiCase(word, w); });
}

// Legal forms say nothing of who the maker is, and one maker writes them
// several ways ("Bitstream, Inc.", "Bitstream Inc").
bool IsLegalForm(std::string_view w) { return OneOf(w, {"Inc", "Incorporated", "Ltd", "LLC", "GmbH"}); }

// Abbreviations that end with a dot inside a name; any other word ending
// with one ends the holder's name ("Vernon Adams. All rights ...").
bool IsAbbreviation(std::string_view w) {
  return OneOf(w, {"Co", "Corp", "Jr", "Sr", "St", "Dr", "Mr", "Mrs", "Ms", "Bros"});
}

// At least one digit is required: "1992-2006," passes, while "-" alone and "2006a" do not.
bool IsYear(std::string_view w) {
  bool digit = false;
  for (char c : w) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c != '-' && c != ',' && c != '.' && c != '/') return false;
  }
  return digit;
}

bool IsAddress(std::string_view w) {
  const std::string lower = AsciiLower(std::string(w));
  return lower.find("http") != std::string::npos || lower.find("www.") != std::string::npos ||
         lower.find("://") != std::string::npos || lower.find('@') != std::string::npos;
}

// Bytes from 0x80 up count as letters, so a word in a non-Latin script is not taken for
// punctuation.
bool IsPunctuation(std::string_view w) {
  return std::none_of(w.begin(), w.end(), [](char c) { return IsLetterByte(c) || (c >= '0' && c <= '9'); });
}

// Lets word lists match whatever punctuation follows: "Inc.," becomes "Inc". The view points into
// the caller's word, which must outlive it.
std::string_view Core(std::string_view w) {
  while (!w.empty() && (w.back() == '.' || w.back() == ',' || w.back() == ':' || w.back() == ';')) w.remove_suffix(1);
  return w;
}

// The search runs on a lower-cased copy, so what must be given in lower case. Stepping past the
// replacement keeps it from being searched again.
std::string Replaced(std::string text, std::string_view what, std::string_view with) {
  for (std::size_t at = 0; (at = AsciiLower(text).find(what, at)) != std::string::npos; at += with.size())
    text.replace(at, what.size(), with);
  return text;
}

std::vector<std::string> Words(const std::string& text) {
  // The last element is the word being built; a run of blanks adds no further one while it is
  // still empty.
  std::vector<std::string> words(1);
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!words.back().empty()) words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

std::string CutAtCharacter(std::string s, std::size_t limit) {
  if (s.size() <= limit) return s;
  // s[n] is the first byte to go. With limit 5 and a two-byte character at bytes 4 and 5, s[5] is
  // a continuation byte, so n steps back to 4 and the whole character is dropped.
  std::size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
  return s;
}

std::string Tidy(std::string s) {
  const auto loose = [](char c) { return c == ' ' || c == ',' || c == '.' || c == ';' || c == ':' || c == '-' ||
                                         c == '&' || c == '/' || c == '"' || c == '\''; };
  while (!s.empty() && loose(s.back())) s.pop_back();
  std::size_t first = 0;
  while (first < s.size() && loose(s[first])) ++first;
  return s.substr(first);
}

// Type 1 notices keep PostScript string escapes ("\050c\051 2006 ...",
// "\(c\)"); their bytes are what the maker wrote.
std::string Unescaped(const std::string& raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (raw[i] != '\\' || i + 1 >= raw.size()) {
      out += raw[i];
      continue;
    }
    const auto octal = [&](std::size_t k) { return k < raw.size() && raw[k] >= '0' && raw[k] <= '7'; };
    if (octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      // Three octal digits make one byte: \050 gives 5 << 3 = 40, an opening parenthesis.
      out += char(((raw[i + 1] - '0') << 6) | ((raw[i + 2] - '0') << 3) | (raw[i + 3] - '0'));
      i += 3;
    } else if (raw[i + 1] == 'n' || raw[i + 1] == 'r') {
      out += '\n';
      ++i;
    } else {
      out += raw[++i];  // \( \) \\ and anything else stand for the character
    }
  }
  return out;
}

// Bytes that are no UTF-8 (old Latin-1 name records) become the Latin-1
// characters they stand for, so the foundry file stays UTF-8 text.
std::string AsUtf8(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length; 0 marks a byte that cannot start one, such as a
    // stray continuation byte.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool valid = n > 0 && i + n <= s.size();
    for (std::size_t k = 1; valid && k < n; ++k) valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (valid) {
      out.append(s, i, n);
      i += n;
    } else {
      // Byte 0xE9 becomes 0xC3 0xA9: the top two bits go into the first byte, the low six into the
      // second.
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
      ++i;
    }
  }
  return out;
}

// The order of decoding matters: unescaping can yield "(c)" or a Latin-1 0xA9, and only AsUtf8
// turns the latter into the two bytes that are then replaced by a blank.
std::string MakerOf(const std::string& raw) {
  // The notice's holder follows its first "Copyright", on that line.
  std::string text = Replaced(Replaced(AsUtf8(Unescaped(raw)), "\xc2\xa9", " "), "(c)", " ");
  const std::size_t notice = AsciiLower(text).find("copyright");
  if (notice != std::string::npos) text = text.substr(notice + 9);
  const std::size_t firstInk = text.find_first_not_of(" \t\r\n");
  if (firstInk != std::string::npos) text = text.substr(firstInk);
  if (const std::size_t end = text.find_first_of("\r\n"); end != std::string::npos) text.resize(end);
  const std::vector<std::string> words = Words(text);

  std::vector<std::string> kept;
  std::size_t i = 0;
  while (i < words.size() && (IsYear(words[i]) || IsPunctuation(words[i]) || OneOf(Core(words[i]), {"by"}))) ++i;
  for (; i < words.size(); ++i) {
    const std::string& w = words[i];
    const std::string_view core = Core(w);
    const bool next = i + 1 < words.size();
    if (OneOf(core, {"with", "reserved", "license", "licence", "licensed", "licenced", "copyright", "portions"}))
      break;
    // "All" may belong to a name, so it ends one only when "rights" follows.
    if (OneOf(core, {"all"}) && next && OneOf(Core(words[i + 1]), {"rights"})) break;
    if (IsAddress(w)) break;
    if (w[0] == '(' || w[0] == '<' || w[0] == '[' || w == "-" || w == "|") break;
    // Skipped rather than ending the name, so words after a legal form are still collected.
    if (IsLegalForm(core)) continue;
    kept.push_back(w);
    const std::size_t letters = std::size_t(std::count_if(core.begin(), core.end(), IsLetterByte));
    // An initial such as "J." has one letter and does not end the name, nor does "Co."; a longer
    // word with a dot is kept without it and is the last.
    if (w.back() == '.' && letters >= 2 && !IsAbbreviation(core)) {
      kept.back() = std::string(core);
      break;
    }
    if (w.back() == ';') break;
  }
  std::string name;
  for (const std::string& w : kept) name += (name.empty() ? "" : " ") + w;
  // Tidied again after the cut, which may leave a blank or comma at the end.
  name = Tidy(CutAtCharacter(Tidy(name), kMaxMakerName));
  // Fewer than two letter bytes, as in "X2", are too little for a name.
  if (std::count_if(name.begin(), name.end(), IsLetterByte) < 2) return {};
  if (OneOf(name, {"unknown", "none", "n/a", "manufacturer", "various", "anonymous", "copyright"})) return {};
  return name;
}

}  // namespace

std::string FontMakerName(const std::string& manufacturer, const std::string& copyright) {
  const std::string maker = MakerOf(manufacturer);
  return maker.empty() ? MakerOf(copyright) : maker;
}

}  // namespace zor
