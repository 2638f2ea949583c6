#pragma once
#include <string>
#include <string_view>

namespace zor {

// The short form of the licence a text names ("OFL-1.1", "Apache-2.0",
// "GPL-2.0+ with font exception", "LPPL", "GUST Font License", "Ubuntu Font
// Licence", "Bitstream Vera", "MIT", ...), found by the well-known URLs and
// phrases of font licences, without regard to case; empty when the text
// names none of them. Where a text names several (a font under GPL and OFL),
// the first of the list above wins.
std::string ClassifyLicence(std::string_view text);

// A font's licence from what it says of itself: its name table's licence
// description (ID 13) and URL (ID 14), then its copyright line (ID 0, or a
// Type 1 font's notice), then what its package declares (an SPDX id such as
// a fontsource package.json "license"); "unknown" when none tells.
std::string FontLicence(std::string_view description, std::string_view url, std::string_view copyright,
                        std::string_view declared = {});

}  // namespace zor
