#pragma once
#include <string>

namespace zor {

// The maker a font names: its manufacturer (name ID 8), else the holder of
// its copyright notice (name ID 0), as one tidy name: "Copyright", "(c)",
// years, "by", trailing "Inc."/"Ltd." and the like, web and mail addresses
// and what follows the holder ("All rights reserved", "with Reserved Font
// Name ...", a bracket) are left out, blanks collapsed, cut to
// kMaxMakerName bytes at a character boundary. Empty when neither names
// anyone ("Unknown", a bare address, only years).
std::string FontMakerName(const std::string& manufacturer, const std::string& copyright);

inline constexpr std::size_t kMaxMakerName = 64;

}  // namespace zor
