#pragma once
#include <string>

namespace zor {

// A family name split at its size: "LM Roman 10" is the stem "LM Roman #"
// at size 10. Only a name with exactly one word of digits alone (1 to 3 of
// them, "08" too) has a size; the stem keeps the word's place as "#", so
// "LM Roman Slanted 10" and "LM Roman 10" are different families.
struct OpticalSize {
  std::string stem;  // empty when the name has no size
  int size = 0;
};
OpticalSize SplitOpticalSize(const std::string& name);

}  // namespace zor
