#include "engine/generator/font_maker_name.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/text_encoding.h"
#include "engine/generator/vendor_foundries.h"

namespace zor {
namespace {

// The inputs are raw bytes and need not be UTF-8, while maker is expected in UTF-8: the Latin-1
// byte \xc6 of one row comes back as \xc3\x86. An empty maker means that neither string names
// anybody.
struct MakerCase {
  const char* manufacturer;
  const char* copyright;
  const char* maker;
};

// Manufacturer and copyright strings in the shapes free fonts carry them.
const MakerCase kMakerCases[] = {
    // The manufacturer first, tidied.
    {"Arkandis Digital Foundry.", "Copyright 2007 Hirwen Harendal", "Arkandis Digital Foundry"},
    {"Pablo Impallari. www.impallari.com", "", "Pablo Impallari"},
    {"  Sorkin   Type  Co  ", "", "Sorkin Type Co"},
    {"Adobe Systems Incorporated", "", "Adobe Systems"},
    {"Hoefler & Co.", "", "Hoefler & Co"},
    {"B. Jackowski and J. M. Nowacki", "", "B. Jackowski and J. M. Nowacki"},
    // No manufacturer: the copyright's holder.
    {"", "Copyright 2011 The ABeeZee Project Authors (https://github.com/googlefonts/abeezee)",
     "The ABeeZee Project Authors"},
    {"", "Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved.", "Bitstream"},
    {"", "Copyright (c) 2010-2012 by Claus Eggers S\xc3\xb8rensen (es@forthehearts.net), with Reserved Font Name",
     "Claus Eggers S\xc3\xb8rensen"},
    {"", "Copyright (c) 2011, Cyreal (www.cyreal.org) with Reserved Font Name \"Alike\".", "Cyreal"},
    {"", "Copyright (c) 2011 by Vernon Adams. All rights reserved.", "Vernon Adams"},
    {"", "\xc2\xa9 2015-2019 Indian Type Foundry Ltd.", "Indian Type Foundry"},
    {"", "Digitized data copyright 2010, 2012 Some Foundry; portions by others", "Some Foundry"},
    {"", "Copyright 2019 Ana Gomez - all rights", "Ana Gomez"},
    {"", "Copyright: 2020 Mono Lisa Studio, LLC", "Mono Lisa Studio"},
    // Type 1 notices with PostScript escapes; names of several lines; Latin-1.
    {"", "\\050c\\051 2006 Apostolos Syropoulos", "Apostolos Syropoulos"},
    {"", "\\(c\\) 2017, Michael Sharpe License SIL OFL", "Michael Sharpe"},
    {"Arphic Technology Co., Ltd.\\012\\012Subfont version 2023-01-27", "", "Arphic Technology Co"},
    {"\xc6NIGMA FONTS", "", "\xc3\x86NIGMA FONTS"},
    // Manufacturers that name nobody give way to the copyright.
    {"Unknown", "Copyright 2012 Jo Ink", "Jo Ink"},
    {"www.example.com", "Copyright 2012 Jo Ink", "Jo Ink"},
    // Nobody named at all.
    {"", "", ""},
    {"", "Copyright 2014", ""},
    {"", "(c) 2001-2004, all rights reserved", ""},
    {"-", "http://example.com", ""},
};

TEST(FontMakerName, ManufacturerElseCopyrightHolder) {
  for (const MakerCase& c : kMakerCases)
    EXPECT_EQ(FontMakerName(c.manufacturer, c.copyright), c.maker)
        << "manufacturer '" << c.manufacturer << "' copyright '" << c.copyright << "'";
}

TEST(FontMakerName, CutAtACharacterBoundary) {
  // One repeat is 6 bytes (2 + 1 + 2 + 1), and the string grows to at least twice the limit, so
  // the name has to be cut.
  std::string longName;
  while (longName.size() < 2 * kMaxMakerName) longName += "\xc3\xa9t\xc3\xa9 ";  // "été "
  const std::string maker = FontMakerName(longName, "");
  EXPECT_LE(maker.size(), kMaxMakerName);
  // Stepping back out of a split é costs one byte and dropping a blank at the end one more; fewer
  // than 6 lost bytes, one repeat, leaves room for both.
  EXPECT_GT(maker.size(), kMaxMakerName - 6);
  EXPECT_TRUE(IsUtf8(maker)) << "ends inside a character";
  // Only the tail may go: what is left must be the input's own beginning.
  EXPECT_EQ(longName.substr(0, maker.size()), maker);
}

TEST(FoundryForFont, RulesFirstThenTheMakerToBeGivenACode) {
  // A rule knows the font: its code, no maker.
  EXPECT_EQ(FoundryForFont("PfEd", "DejaVu fonts team", "", "DejaVu Sans"), (FontFoundry{"DJV", ""}));
  // The rule wins over the manufacturer string, and the maker stays empty because the code is
  // already settled.
  EXPECT_EQ(FoundryForFont("ADBE", "Someone Else", "", "Face"), (FontFoundry{"ADO", ""}));
  // No rule: private, with the maker for the build.
  EXPECT_EQ(FoundryForFont("UKWN", "", "Copyright 2011 The ABeeZee Project Authors", "ABeeZee"),
            (FontFoundry{"PRI", "The ABeeZee Project Authors"}));
  EXPECT_EQ(FoundryForFont("    ", "Pineapple Type", "", "Face"), (FontFoundry{"PRI", "Pineapple Type"}));
  // Nobody named: private.
  EXPECT_EQ(FoundryForFont("ABCD", "", "", "Unknown Face"), (FontFoundry{"PRI", ""}));
}

TEST(FoundryForFont, FixedCodesHoldEveryRulesCode) {
  const std::vector<std::string> fixed = FixedFoundryCodes();
  // The binary searches below give meaningful answers only on a sorted list.
  EXPECT_TRUE(std::is_sorted(fixed.begin(), fixed.end()));
  for (const char* code : {"DJV", "ADO", "GOO", "ARK", "PRI", "AMS", "RSM"})
    EXPECT_TRUE(std::binary_search(fixed.begin(), fixed.end(), std::string(code))) << code;
}

}  // namespace
}  // namespace zor
