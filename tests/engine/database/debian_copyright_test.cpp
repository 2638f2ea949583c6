#include "engine/database/debian_copyright.h"

#include <gtest/gtest.h>

namespace zor {
namespace {

// Shaped like the copyright files of Debian's font packages.
constexpr const char* kMachineReadable = R"(Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: example

Files: *
Copyright: 2001 Someone
License: GPL-2+

Files: fonts/*
Copyright: 2010 The Designer
License: OFL-1.1

Files: extras/Mono*.otf
 extras/Mono*.ttf
Copyright: 2012 Another
License: Apache-2.0

Files: debian/*
Copyright: 2015 The Packager
License: GPL-3+

License: OFL-1.1
 The full text of the licence ...
)";

// The installed path has no "extras" folder, so extras/Mono*.ttf can only fit MonoBold.ttf by its
// file name. The "*" paragraph fits each font too, but must give way to the narrower one.
TEST(DebianCopyright, TheMostSpecificParagraphOfTheFontsNameWins) {
  struct Case {
    const char* file;
    const char* licence;
  };
  const Case cases[] = {
      {"/usr/share/fonts/truetype/example/MonoBold.ttf", "Apache-2.0"},  // a continuation line's pattern
      {"/usr/share/fonts/opentype/example/MonoBold.otf", "Apache-2.0"},
      {"/usr/share/fonts/truetype/example/Sans.ttf", "OFL-1.1"},  // the fonts' folder
  };
  for (const Case& c : cases) EXPECT_EQ(DebianCopyrightLicence(kMachineReadable, c.file), c.licence) << c.file;
}

TEST(DebianCopyright, GeneralParagraphFreeTextAndPackagingAlone) {
  const std::string general = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n\n"
                              "Files: *\nLicense: AGPL-3 with Font exception\n\n"
                              "Files: debian/*\nLicense: GPL-2+\n";
  // The answer is a normalised licence name, not the text of the License line.
  EXPECT_EQ(DebianCopyrightLicence(general, "/x/NimbusSans-Regular.otf"), "AGPL-3.0+ with font exception");
  // Only the packaging is named: nothing is known of the font.
  EXPECT_EQ(DebianCopyrightLicence("Format: copyright-format/1.0/\n\nFiles: debian/*\nLicense: GPL-2+\n", "/x/a.ttf"),
            "");
  // Free text mixes the packaging's licence with the font's.
  EXPECT_EQ(DebianCopyrightLicence("This package was debianized by ...\nLicense: GPL-2\n", "/x/a.ttf"), "");
  EXPECT_EQ(DebianCopyrightLicence("", "/x/a.ttf"), "");
  // A licence of no known kind.
  EXPECT_EQ(DebianCopyrightLicence("Format: copyright-format/1.0/\n\nFiles: *\nLicense: Arphic-Public-License\n",
                                   "/x/a.ttf"),
            "");
}

TEST(DebianCopyright, FilePatterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // A pattern must cover the whole name: "*a*b" fails on "xaxxbx" because the last x is left over.
  // "*" may stand for no characters, while "?" needs exactly one, so "a?c" does not match "ac".
  const Case cases[] = {
      {"*", "a.ttf", true},          {"*.ttf", "a.ttf", true},        {"*.ttf", "a.otf", false},
      {"Mono*.ttf", "MonoB.ttf", true}, {"Mono*.ttf", "Sans.ttf", false}, {"a?c", "abc", true},
      {"a?c", "ac", false},           {"*a*b*", "xaxxbx", true},      {"*a*b", "xaxxbx", false},
      {"", "", true},                 {"", "a", false},               {"**", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesFilePattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace
}  // namespace zor
