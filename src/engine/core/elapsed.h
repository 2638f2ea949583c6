#pragma once
#include <chrono>

namespace zor {

// Adds the wall time from its making to its end to seconds, however the
// scope is left: for telling where a long job's time went.
class TAddElapsed {
 public:
  explicit TAddElapsed(double& seconds) : seconds_(seconds) {}
  ~TAddElapsed() { seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
  TAddElapsed(const TAddElapsed&) = delete;
  TAddElapsed& operator=(const TAddElapsed&) = delete;

 private:
  double& seconds_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace zor
