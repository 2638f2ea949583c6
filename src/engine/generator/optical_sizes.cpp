#include "engine/generator/optical_sizes.h"

#include <algorithm>
#include <vector>

namespace zor {

OpticalSize SplitOpticalSize(const std::string& name) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < name.size()) {
    const std::size_t end = std::min(name.find(' ', at), name.size());
    if (end > at) words.push_back(name.substr(at, end - at));
    at = end + 1;
  }
  int sized = -1;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w.size() > 3 || !std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    if (sized >= 0) return {};  // two numbers: no telling which is the size
    sized = static_cast<int>(i);
  }
  // A name that is a number alone has no family to be a size of.
  if (sized < 0 || words.size() < 2) return {};
  OpticalSize out;
  out.size = std::stoi(words[std::size_t(sized)]);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out.stem.push_back(' ');
    out.stem.append(static_cast<int>(i) == sized ? std::string("#") : words[i]);
  }
  return out;
}

}  // namespace zor
