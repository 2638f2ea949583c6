#include "engine/generator/vendor_foundries.h"

#include <algorithm>
#include <string_view>

#include "engine/core/ascii.h"
#include "engine/generator/font_maker_name.h"

namespace zor {

namespace {

// One row of a table. How pattern is compared depends on the table: as the start of a family name,
// as an exact vendor id, or as whole words of a text.
struct Rule {
  std::string_view pattern;
  std::string_view code;
};

// Families of free font projects whose vendor id says little (a font
// editor's default such as "PfEd", "UKWN", blanks) or names their host
// rather than their maker (Open Sans carries "GOOG"; Liberation "1ASC").
constexpr Rule kFamilies[] = {
    {"DejaVu", "DJV"},
    {"FreeSerif", "FRE"},
    {"FreeSans", "FRE"},
    {"FreeMono", "FRE"},
    {"TeX Gyre", "GUS"},
    {"TeXGyre", "GUS"},
    {"Latin Modern", "GUS"},
    {"LM Roman", "GUS"},
    {"LM Sans", "GUS"},
    {"LM Mono", "GUS"},
    {"Liberation", "RED"},
    {"Accanthis", "ARK"},
    {"Gillius", "ARK"},
    {"Baskervald", "ARK"},
    {"Universalis", "ARK"},
    {"Berenis", "ARK"},
    {"Libris", "ARK"},
    {"Mint Spirit", "ARK"},
    {"Irianis", "ARK"},
    {"Tribun", "ARK"},
    {"Romande", "ARK"},
    {"Ikarius", "ARK"},
    {"Oldania", "ARK"},
    {"Switzera", "ARK"},
    {"Electrum", "ARK"},
    {"Verana", "ARK"},
    {"Mekanus", "ARK"},
    {"Linux Libertine", "LIB"},
    {"Linux Biolinum", "LIB"},
    {"Lato", "TYP"},
    {"Carlito", "TYP"},
    {"Caladea", "CAR"},
    {"EB Garamond", "GDU"},
    {"Old Standard", "KRY"},
    {"Vollkorn", "ALT"},
    {"Cabin", "IMP"},
    {"Quattrocento", "IMP"},
    {"Fanwood", "LMT"},
    {"Goudy Bookletter", "LMT"},
    {"League", "LMT"},
    {"Inter", "RSM"},
    {"Cantarell", "GNO"},
    {"Noto", "GOO"},
    {"Roboto", "GOO"},
    {"Arimo", "GOO"},
    {"Tinos", "GOO"},
    {"Cousine", "GOO"},
    {"Open Sans", "ASC"},
    {"GFS", "GFS"},
    {"STIX", "STI"},
    {"Gentium", "SIL"},
    {"Charis SIL", "SIL"},
    {"Andika", "SIL"},
    {"Doulos SIL", "SIL"},
    {"Nimbus", "URW"},
    {"URW", "URW"},
    {"C059", "URW"},
    {"P052", "URW"},
    {"Z003", "URW"},
    {"D050000L", "URW"},
    {"Standard Symbols PS", "URW"},
};

// Registered OS/2 vendor ids, trailing blanks removed.
constexpr Rule kVendors[] = {
    {"ADBE", "ADO"}, {"LINO", "LIN"}, {"MONO", "MON"}, {"MT", "MON"},   {"BITS", "BIT"},
    {"ITC", "ITC"},  {"URW", "URW"},  {"AGFA", "AGF"}, {"MS", "MIC"},   {"MSFT", "MIC"},
    {"APPL", "APP"}, {"IBM", "IBM"},  {"SUNW", "SUN"}, {"GOOG", "GOO"}, {"RHAT", "RED"},
    {"SIL", "SIL"},  {"1ASC", "ASC"}, {"ASC", "ASC"},  {"tyPL", "TYP"}, {"GNU", "FRE"},
};

// Maker names as they appear in the manufacturer and copyright strings.
// Whole words only: "SIL" alone would match every "SIL Open Font License".
constexpr Rule kMakers[] = {
    {"Adobe", "ADO"},
    {"Linotype", "LIN"},
    {"Monotype", "MON"},
    {"Bitstream", "BIT"},
    {"International Typeface", "ITC"},
    {"URW", "URW"},
    {"Berthold", "BER"},
    {"Agfa", "AGF"},
    {"Microsoft", "MIC"},
    {"Apple", "APP"},
    {"IBM", "IBM"},
    {"Sun Microsystems", "SUN"},
    {"Google", "GOO"},
    {"Red Hat", "RED"},
    {"GUST", "GUS"},
    {"DejaVu", "DJV"},
    {"GNU FreeFont", "FRE"},
    {"Arkandis", "ARK"},
    {"SIL International", "SIL"},
    {"Ascender", "ASC"},
    {"Canonical", "CNL"},
    {"tyPoland", "TYP"},
    {"Impallari", "IMP"},
    {"League of Moveable Type", "LMT"},
    {"Libertine", "LIB"},
    {"Rasmus Andersson", "RSM"},
    {"GNOME", "GNO"},
    {"Carrois", "CAR"},
    {"Typotheque", "TPQ"},
    {"Georg Duffner", "GDU"},
    {"Alexey Kryukov", "KRY"},
    {"Friedrich Althausen", "ALT"},
    {"Greek Font Society", "GFS"},
    {"STIX Fonts", "STI"},
    {"American Mathematical Society", "AMS"},
    {"Open Font Library", "OFL"},
};

// ASCII letters, without the locale. The bytes of a non-ASCII letter in UTF-8 are no letters here,
// so they end a word.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

bool SameAt(std::string_view text, std::size_t at, std::string_view pattern) {
  // The size test must come first: substr throws when at lies beyond the end of the text.
  return at + pattern.size() <= text.size() && EqualsIgnoringAsciiCase(text.substr(at, pattern.size()), pattern);
}

// "Inter" names "Inter" and "Inter Display" or "InterVariable", not
// "Interstate": the family must not go on with a lower-case letter.
bool FamilyStartsWith(std::string_view family, std::string_view pattern) {
  if (!SameAt(family, 0, pattern)) return false;
  // When the name equals the pattern there is no next character to look at, hence the size test. A
  // blank, digit or capital after the pattern is accepted.
  return family.size() == pattern.size() || !IsLowerLetter(family[pattern.size()]);
}

// Goes on after a hit inside a longer word, so a whole word further on is still found. In "Applet
// by Apple" the hit at 0 is followed by 't' and passed over; the one at 10 ends the text and
// counts.
bool ContainsWord(std::string_view text, std::string_view word) {
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
    if (!SameAt(text, at, word)) continue;
    const bool before = at == 0 || !IsLetter(text[at - 1]);
    const std::size_t end = at + word.size();
    const bool after = end == text.size() || !IsLetter(text[end]);
    if (before && after) return true;
  }
  return false;
}

// Padding goes from both ends, so an id of "MT" and two blanks equals the row "MT"; an id of
// nothing but padding becomes empty and matches no row. The result is a view into the caller's
// string, which must outlive it.
std::string_view TrimVendor(std::string_view v) {
  while (!v.empty() && (v.back() == ' ' || v.back() == '\0')) v.remove_suffix(1);
  while (!v.empty() && (v.front() == ' ' || v.front() == '\0')) v.remove_prefix(1);
  return v;
}

std::string RuleCode(const std::string& vendorId, const std::string& manufacturer, const std::string& copyright,
                     const std::string& familyName) {
  for (const Rule& r : kFamilies)
    if (FamilyStartsWith(familyName, r.pattern)) return std::string(r.code);
  // Every face of the Arkandis collection carries "ADF" in its family.
  if (ContainsWord(familyName, "ADF")) return "ARK";

  const std::string_view vendor = TrimVendor(vendorId);
  // Compared exactly, unlike families and makers, where ASCII case is ignored: "tyPL" is found,
  // "TYPL" is not.
  for (const Rule& r : kVendors)
    if (vendor == r.pattern) return std::string(r.code);

  for (const std::string* text : {&manufacturer, &copyright})
    for (const Rule& r : kMakers)
      if (ContainsWord(*text, r.pattern)) return std::string(r.code);
  return {};
}

}  // namespace

std::string FoundryCodeForFont(const std::string& vendorId, const std::string& manufacturer,
                               const std::string& copyright, const std::string& familyName) {
  const std::string code = RuleCode(vendorId, manufacturer, copyright, familyName);
  return code.empty() ? "PRI" : code;
}

FontFoundry FoundryForFont(const std::string& vendorId, const std::string& manufacturer,
                           const std::string& copyright, const std::string& familyName) {
  const std::string code = RuleCode(vendorId, manufacturer, copyright, familyName);
  // The names are read for a maker only when no rule fits, so a code from a rule comes with an
  // empty maker.
  if (!code.empty()) return {code, {}};
  return {"PRI", FontMakerName(manufacturer, copyright)};
}

std::vector<std::string> FixedFoundryCodes() {
  // These two are returned as literals outside the tables. Another literal code added to RuleCode
  // or its callers must be added here too, or the list is incomplete.
  std::vector<std::string> codes = {"ARK", "PRI"};  // the ADF rule, no rule
  for (const Rule& r : kFamilies) codes.emplace_back(r.code);
  for (const Rule& r : kVendors) codes.emplace_back(r.code);
  for (const Rule& r : kMakers) codes.emplace_back(r.code);
  std::sort(codes.begin(), codes.end());
  // unique drops equal neighbours only, so the sort has to come first; "GUS", for one, stands in
  // several rows.
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  return codes;
}

}  // namespace zor
