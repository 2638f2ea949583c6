#pragma once
#include <stdexcept>
#include <string>

namespace zor {

// A failure the user must be told about: an unreadable or damaged file, a
// write that did not happen. The message is complete and names the file.
class ZorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zor
