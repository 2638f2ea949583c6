/*
 * Turns the text of a --mark option into click points and one character, and joins text table
 * entries into one line. ParseMarkSpec splits off the character at the '=', then cuts the rest at
 * each '+' and passes both halves of a point to ParseCoordinate. A bad piece throws UsageError, so
 * the caller gets a complete MarkSpec or none.
 */
#include "cli/mark_spec.h"

#include <cerrno>
#include <cstdlib>

#include "cli/cli_args.h"
#include "engine/app/text_table.h"
#include "engine/core/char_index.h"

namespace zor::cli {
namespace {

int ParseCoordinate(const std::string& text, const std::string& whole) {
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // An empty text needs its own test, since strtol reports no error for it; *end catches trailing
  // text such as "12px". The bounds keep the cast to int from overflowing.
  if (text.empty() || errno != 0 || *end != '\0' || v < -1000000000L || v > 1000000000L)
    throw UsageError("--mark " + whole + ": '" + text + "' is not a pixel coordinate");
  return static_cast<int>(v);
}

}  // namespace

std::string TipText(int first, int last) {
  std::string out;
  for (int n = first; n < last; ++n) {
    const std::string t = TextTable::Builtin().Text(n);
    if (t.empty() || t == " ") continue;
    if (!out.empty()) out += ' ';
    out += t;
  }
  return out;
}

MarkSpec ParseMarkSpec(const std::string& text) {
  const auto eq = text.rfind('=');
  if (eq == std::string::npos || eq == 0)
    throw UsageError("--mark needs X,Y[+X,Y...]=C, not '" + text + "'");
  const std::string name = text.substr(eq + 1);
  if (name.size() != 1 || CharIndex(name[0]) < 0)
    throw UsageError("--mark " + text + ": '" + name + "' is not a letter A-Z, a-z or a digit 0-9");
  MarkSpec mark;
  mark.character = name[0];
  const std::string points = text.substr(0, eq);
  std::size_t start = 0;
  while (true) {
    const auto plus = points.find('+', start);
    // "10,20+30,40=A" yields "10,20", then "30,40". A trailing '+' leaves an empty last point,
    // refused for want of a comma.
    const std::string point = points.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    const auto comma = point.find(',');
    if (comma == std::string::npos)
      throw UsageError("--mark " + text + ": '" + point + "' is not X,Y");
    mark.clicks.push_back({ParseCoordinate(point.substr(0, comma), text),
                           ParseCoordinate(point.substr(comma + 1), text)});
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  return mark;
}

}  // namespace zor::cli
