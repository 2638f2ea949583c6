#pragma once
#include <string>

namespace zor {

// The foundry code (a code of the foundry table) for an installed font, from
// what the font file says about its maker: well-known family names first
// (many free fonts carry a tool's default vendor id, or their host's), then
// the OS/2 vendor id, then words of the manufacturer and copyright names.
// "PRI" when nothing is recognised; a raw vendor id never becomes a code.
std::string FoundryCodeForFont(const std::string& vendorId, const std::string& manufacturer,
                               const std::string& copyright, const std::string& familyName);

}  // namespace zor
