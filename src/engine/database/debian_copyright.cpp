#include "engine/database/debian_copyright.h"

#include <vector>

#include "engine/core/ascii.h"
#include "engine/database/font_licence.h"

namespace zor {

namespace {

struct Paragraph {
  std::vector<std::string> files;
  std::string license;  // the field's first line: the short name
};

// A carriage return counts as blank, so an empty line in a text with CRLF line ends still closes a
// paragraph.
std::string Trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return std::string(s.substr(a, b - a));
}

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\n') {
      if (!out.back().empty()) out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  if (out.back().empty()) out.pop_back();
  return out;
}

std::vector<Paragraph> Paragraphs(std::string_view text, bool& machineReadable) {
  std::vector<Paragraph> out;
  Paragraph current;
  std::string field;  // the field the continuation lines belong to
  std::string files;
  bool any = false;
  // Paragraphs without a Files value, such as the header or a licence text standing alone, are
  // dropped here.
  const auto close = [&] {
    if (any && !files.empty()) {
      current.files = Split(files);
      out.push_back(current);
    }
    current = {};
    files.clear();
    field.clear();
    any = false;
  };
  machineReadable = false;
  std::size_t at = 0;
  // With <=, a text that ends in a newline yields one more, empty line, and that line closes its
  // last paragraph.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (Trim(line).empty()) {
      close();
      if (end == text.size()) break;
      continue;
    }
    any = true;
    // Only Files is gathered over several lines; the licence text below a License field is passed
    // over.
    if (line[0] == ' ' || line[0] == '\t') {
      if (field == "files") files += " " + Trim(line);
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    field = AsciiLower(Trim(line.substr(0, colon)));
    const std::string value = Trim(line.substr(colon + 1));
    if (field == "format" && value.find("copyright-format") != std::string::npos) machineReadable = true;
    if (field == "files") files = value;
    if (field == "license") current.license = value;
    if (end == text.size()) {
      close();
      break;
    }
  }
  return out;
}

}  // namespace

bool MatchesFilePattern(std::string_view p, std::string_view s) {
  // Iterative matching with one point to go back to after the last "*".
  std::size_t i = 0, j = 0, star = std::string_view::npos, mark = 0;
  while (j < s.size()) {
    if (i < p.size() && (p[i] == '?' || p[i] == s[j])) {
      ++i, ++j;
    } else if (i < p.size() && p[i] == '*') {
      star = i++;
      mark = j;
    } else if (star != std::string_view::npos) {
      // Lets the last * take one more character and tries again: with a*c on abcc, c first matches
      // at index 2, text is left over, and the retry matches at index 3.
      i = star + 1;
      j = ++mark;
    } else {
      return false;
    }
  }
  while (i < p.size() && p[i] == '*') ++i;
  return i == p.size();
}

std::string DebianCopyrightLicence(std::string_view copyright, const std::string& fontFile) {
  bool machineReadable = false;
  const std::vector<Paragraph> paragraphs = Paragraphs(copyright, machineReadable);
  if (!machineReadable) return {};
  const std::size_t slash = fontFile.rfind('/');
  const std::string name = slash == std::string::npos ? fontFile : fontFile.substr(slash + 1);
  // Three ranks, the most specific used first; within a rank a later match replaces an earlier
  // one. If * gives GPL-2 and *.ttf gives OFL-1.1, a.ttf is classified by OFL-1.1.
  std::string general, folder, specific;
  for (const Paragraph& p : paragraphs) {
    for (const std::string& pattern : p.files) {
      if (pattern.rfind("debian/", 0) == 0) continue;
      if (pattern == "*") {
        general = p.license;
        continue;
      }
      const std::size_t cut = pattern.rfind('/');
      const std::string last = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
      if (last != "*") {
        if (MatchesFilePattern(last, name)) specific = p.license;
      } else if (AsciiLower(pattern).find("font") != std::string::npos) {
        // "fonts/*": the folder, not the file's name, says it holds fonts.
        folder = p.license;
      }
    }
  }
  return ClassifyLicence(!specific.empty() ? specific : !folder.empty() ? folder : general);
}

}  // namespace zor
