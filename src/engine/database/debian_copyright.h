#pragma once
#include <string>
#include <string_view>

namespace zor {

// The licence a Debian package's machine-readable copyright file
// (/usr/share/doc/<package>/copyright, "Format: .../copyright-format/1.0/")
// gives a font file, in the short forms of ClassifyLicence: the License
// field of the last Files paragraph whose patterns match the file (a
// pattern's last component against the file's name, since the patterns
// name the source tree and the file is named as installed), else of the
// "Files: *" paragraph; the packaging's own paragraphs (debian/*) never
// count. Empty for a file in free text (its licence texts cannot be told
// from those of the packaging) and when the field names no known licence.
std::string DebianCopyrightLicence(std::string_view copyright, const std::string& fontFile);

// "*" and "?" as in shell patterns, everything else literally.
bool MatchesFilePattern(std::string_view pattern, std::string_view name);

}  // namespace zor
