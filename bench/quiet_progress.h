#pragma once
// A progress that shows nothing and is never aborted, for the benchmarks
// that drive a search; it keeps the last position it was given.
#include <cstdint>
#include <string>

#include "engine/core/progress.h"

class QuietProgress : public zor::IProgress {
 public:
  void Reset() override {}
  void SetMessage(const std::string&) override {}
  void SetMinimum(std::int32_t) override {}
  void SetMaximum(std::int32_t) override {}
  void SetPosition(std::int32_t v) override { last = v; }
  void Step() override {}
  void SetBarColour(zor::Rgb) override {}
  void SetBackgroundColour(zor::Rgb) override {}
  void Show() override {}
  void Hide() override {}
  bool Aborted() const override { return false; }
  std::int32_t last = 0;
};
