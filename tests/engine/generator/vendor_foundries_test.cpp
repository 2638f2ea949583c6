#include "engine/generator/vendor_foundries.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zor {
namespace {

struct Case {
  // Either empty or four characters, padded with spaces or a NUL. The test reads four bytes from a
  // vendor that is not empty, so a literal of one or two characters would be read past its end.
  const char* vendor;
  const char* manufacturer;
  const char* copyright;
  const char* family;
  const char* code;
};

// Vendor, manufacturer and copyright strings as the font files carry them.
const Case kCases[] = {
    // Editor-default vendor ids: the family decides.
    {"PfEd", "DejaVu fonts team", "Copyright (c) 2003 by Bitstream, Inc.", "DejaVu Sans", "DJV"},
    {"PfEd", "", "", "DejaVu Serif Condensed", "DJV"},
    {"GNU ", "GNU", "Copyright 2002 GNU Freefont contributors", "FreeSerif", "FRE"},
    {"UKWN", "", "Copyright 2006, 2009 for TeX Gyre extensions by B. Jackowski", "TeXGyreTermes", "GUS"},
    {"    ", "", "", "TeX Gyre Pagella", "GUS"},
    {"UKWN", "", "Copyright 2003, 2009 B. Jackowski and J. M. Nowacki", "LM Roman 10", "GUS"},
    {"UKWN", "", "", "Latin Modern Math", "GUS"},
    {"ADFP", "Arkandis Digital Foundry.", "", "Accanthis ADF Std", "ARK"},
    {"XXXX", "", "", "Mint Spirit No2", "ARK"},
    {"", "", "", "Universalis ADF Std", "ARK"},
    {"PfEd", "", "", "Linux Libertine O", "LIB"},
    {"PfEd", "", "", "Linux Biolinum O", "LIB"},
    {"tyPL", "tyPoland Lukasz Dziedzic", "", "Carlito", "TYP"},
    {"HT  ", "Carolina Giovagnoli & Andres Torresi", "", "Caladea", "CAR"},
    {"PfEd", "", "", "EB Garamond 12", "GDU"},
    {"UKWN", "", "", "Old Standard TT", "KRY"},
    {"UKWN", "", "", "Vollkorn", "ALT"},
    {"PYRS", "Pablo Impallari. www.impallari.com", "", "Cabin Condensed", "IMP"},
    {"UKWN", "", "", "Quattrocento Sans", "IMP"},
    {"PfEd", "", "", "Fanwood Text", "LMT"},
    {"PfEd", "", "", "Goudy Bookletter 1911", "LMT"},
    {"UKWN", "", "", "League Gothic", "LMT"},
    {"RSMS", "rsms", "", "Inter Display", "RSM"},
    {"ABAT", "", "", "Cantarell Extra Bold", "GNO"},
    {"GOOG", "Monotype Imaging Inc.", "", "Noto Sans Light", "GOO"},
    {"GOOG", "Monotype Imaging Inc.", "", "Arimo", "GOO"},
    {"GOOG", "", "", "Roboto", "GOO"},
    {"UKWN", "", "", "GFS Didot", "GFS"},
    {"STIX", "", "", "STIX Two Text", "STI"},
    {"UKWN", "", "", "STIXGeneral", "STI"},
    // The family outranks a vendor id that names the host, not the maker.
    {"1ASC", "Ascender Corporation", "Copyright (c) 2007 Red Hat, Inc.", "Liberation Sans", "RED"},
    {"OOoH", "Oracle Corporation", "Copyright 2010 Oracle", "Liberation Sans Narrow", "RED"},
    {"GOOG", "", "", "Open Sans", "ASC"},
    // Registered vendor ids.
    {"ADBE", "", "", "Source Serif", "ADO"},
    {"MT  ", "", "", "Times New Roman", "MON"},
    {"MONO", "", "", "Gill Sans", "MON"},
    {"LINO", "", "", "Palatino", "LIN"},
    {"BITS", "", "", "Charter", "BIT"},
    {"MS  ", "", "", "Segoe UI", "MIC"},
    {"APPL", "", "", "Chicago", "APP"},
    {"IBM ", "", "", "Plex Serif", "IBM"},
    {"SIL ", "", "", "Some SIL Font", "SIL"},
    {"URW\0", "", "", "D050000L", "URW"},
    {"URW ", "", "", "Some URW Cut", "URW"},
    {"1ASC", "", "", "Droid Serif", "ASC"},
    // Meaningless or unknown ids: the manufacturer, then the copyright.
    {"UKWN", "", "(URW)++,Copyright 2014 by (URW)++ Design & Development", "Standard Symbols PS", "URW"},
    {"UKWN", "", "(URW)++,Copyright 2014 by (URW)++ Design & Development", "Unknown Face", "URW"},
    {"ABCD", "Adobe Systems Incorporated", "", "Minion", "ADO"},
    {"PfEd", "", "Copyright (c) 2003 by Bitstream, Inc.", "Vera Clone", "BIT"},
    {"    ", "SIL International", "", "Abyssinica", "SIL"},
    {"ZZZZ", "Rasmus Andersson", "", "Face", "RSM"},
    {"    ", "", "Copyright 2012 Greek Font Society", "Didot Revival", "GFS"},
    {"    ", "", "Copyright American Mathematical Society", "Euler", "AMS"},
    // Nothing known: private, never the raw vendor id.
    {"ABCD", "", "", "Unknown Face", "PRI"},
    {"psbk", "", "", "Junicode Two Beta", "PRI"},
    {"", "", "", "", "PRI"},
    // Whole words only.
    {"    ", "", "This Font Software is licensed under the SIL Open Font License", "Free Face", "PRI"},
    {"    ", "", "", "Interstate", "PRI"},
    {"    ", "", "", "Latoxa", "PRI"},
    {"    ", "Pineapple Type", "Copyright August 2001", "Face", "PRI"},
};

TEST(FoundryCodeForFont, KnownFontsAndMakers) {
  for (const Case& c : kCases)
    EXPECT_EQ(FoundryCodeForFont(std::string(c.vendor, 4 * (c.vendor[0] != 0)), c.manufacturer, c.copyright,
                                 c.family),
              c.code)
        << "vendor '" << c.vendor << "' family '" << c.family << "'";
}

// Guards against an answer outside the closed set, such as a raw vendor id handed back as a code.
// It does not say which code is right; that is left to the table of cases above.
TEST(FoundryCodeForFont, OnlyCodesOfTheFoundryTable) {
  // Kept by hand: a new foundry code that these inputs can reach must be added here too, or the
  // test fails. It is wider than the cases above; ITC and SUN, for instance, have no row there.
  const std::set<std::string> table = {
      "ADO", "LIN", "MON", "BIT", "ITC", "URW", "BER", "AGF", "MIC", "APP", "IBM", "SUN", "GOO",
      "RED", "GUS", "DJV", "FRE", "ARK", "SIL", "ASC", "CNL", "TYP", "IMP", "LMT", "LIB", "RSM",
      "GNO", "CAR", "TPQ", "GDU", "KRY", "ALT", "GFS", "STI", "AMS", "OFL", "PRI"};
  // A mix of known ids, unknown ones, an editor default, blanks and an empty string. None holds a
  // NUL, so they can be passed on without a length.
  const char* vendors[] = {"XYZW", "ADBE", "GOOG", "    ", "", "PfEd", "QQQ "};
  const char* names[] = {"", "Acme Type", "Google", "Monotype", "Typotheque", "Canonical", "Zed"};
  for (const char* v : vendors)
    for (const char* m : names)
      for (const char* f : names) {
        const std::string code = FoundryCodeForFont(v, m, m, f);
        EXPECT_TRUE(table.count(code)) << code << " for vendor '" << v << "'";
      }
}

}  // namespace
}  // namespace zor
