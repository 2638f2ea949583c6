/*
 * Checks how a font's licence wording and web addresses are reduced to one short name, first text
 * by text with ClassifyLicence and then over several sources with FontLicence, where the earliest
 * source that is recognised decides.
 */
#include "engine/database/font_licence.h"

#include <gtest/gtest.h>

namespace zor {
namespace {

TEST(FontLicence, WellKnownTextsAndUrlsGiveTheirShortForms) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Some texts hold more than one clue, so precedence matters: the DejaVu one also says public
  // domain and must still give Bitstream Vera, and "AGPL-3" contains "GPL-3". Text naming no known
  // licence gives an empty string, the same as empty input.
  const Case cases[] = {
      {"This Font Software is licensed under the SIL Open Font License, Version 1.1.", "OFL-1.1"},
      {"http://scripts.sil.org/OFL", "OFL-1.1"},
      {"https://openfontlicense.org", "OFL-1.1"},
      {"Licensed under the SIL Open Font License, Version 1.0", "OFL-1.0"},
      {"OFL-1.1", "OFL-1.1"},
      {"Licensed under the Apache License, Version 2.0", "Apache-2.0"},
      {"http://www.apache.org/licenses/LICENSE-2.0", "Apache-2.0"},
      {"Apache-2.0", "Apache-2.0"},
      {"Licensed under the Ubuntu Font Licence 1.0", "Ubuntu Font Licence"},
      {"UFL-1.0", "Ubuntu Font Licence"},
      {"This work is released under the GUST Font License -- see http://tug.org/fonts/licenses/", "GUST Font License"},
      {"the LaTeX Project Public License", "LPPL"},
      {"The use of this font is granted subject to the GNU General Public License with font exception.",
       "GPL-2.0+ with font exception"},
      {"GNU General Public License version 3 ... As a special exception, if you create a document",
       "GPL-3.0+ with font exception"},
      {"http://www.gnu.org/copyleft/gpl.html", "GPL-2.0+"},
      {"AGPL-3 with Font exception", "AGPL-3.0+ with font exception"},
      {"https://fedoraproject.org/wiki/Licensing/LiberationFontLicense", "GPL-2.0 with font exception"},
      {"Fonts are (c) Bitstream (see below). DejaVu changes are in public domain. Bitstream Vera Fonts Copyright",
       "Bitstream Vera"},
      {"The use of this font is granted subject to the Vera License.", "Bitstream Vera"},
      {"http://www.stixfonts.org/user_license.html", "STIX Font License"},
      {"http://www.opensource.org/licenses/mit-license.php", "MIT"},
      {"MIT", "MIT"},
      {"This font has been released into the public domain by its author", "Public domain"},
      {"CC0-1.0", "CC0-1.0"},
      // Both named: the first of the list wins.
      {"GPL - General Public License AND OFL - Open Font License", "OFL-1.1"},
      {"Copyright (URW)++,Copyright 2014 by (URW)++ Design & Development", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyLicence(c.text), c.expected) << c.text;
}

TEST(FontLicence, TheNameTableComesBeforeTheCopyrightAndThePackage) {
  EXPECT_EQ(FontLicence("", "http://scripts.sil.org/OFL", "public domain", "MIT"), "OFL-1.1");
  EXPECT_EQ(FontLicence("All rights reserved", "", "released under the GUST Font License", "MIT"),
            "GUST Font License");
  EXPECT_EQ(FontLicence("", "", "Copyright 2011 The Authors", "OFL-1.1"), "OFL-1.1");
  // With the package left out and nothing recognised the answer is "unknown", where
  // ClassifyLicence alone gives an empty string.
  EXPECT_EQ(FontLicence("", "", "Copyright 2011 The Authors"), "unknown");
}

}  // namespace
}  // namespace zor
