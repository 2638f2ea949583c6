#pragma once
#include <string>
#include <vector>

namespace zor {

// The foundry code (a code of the foundry table) for an installed font, from
// what the font file says about its maker: well-known family names first
// (many free fonts carry a tool's default vendor id, or their host's), then
// the OS/2 vendor id, then words of the manufacturer and copyright names.
// "PRI" when nothing is recognised; a raw vendor id never becomes a code.
std::string FoundryCodeForFont(const std::string& vendorId, const std::string& manufacturer,
                               const std::string& copyright, const std::string& familyName);

// A font's foundry for a build: the code FoundryCodeForFont gives with no
// maker, or, when no rule knows the font, "PRI" with the maker's name as
// FontMakerName reads it (empty when the font names none), for the build to
// give that maker a code of its own.
struct FontFoundry {
  std::string code;
  std::string maker;
  friend bool operator==(const FontFoundry&, const FontFoundry&) = default;
};
FontFoundry FoundryForFont(const std::string& vendorId, const std::string& manufacturer,
                           const std::string& copyright, const std::string& familyName);

// Every code the rules above give, sorted, each once.
std::vector<std::string> FixedFoundryCodes();

}  // namespace zor
