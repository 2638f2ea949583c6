/*
 * Recognises a font's licence by searching lower-cased text for known phrases and URLs.
 * ClassifyLicence runs its tests in a fixed order and returns at the first hit, so the order
 * decides between licences when a text mentions several. FontLicence applies it to one piece of
 * evidence after another until one gives a result.
 */
#include "engine/database/font_licence.h"

#include <array>

#include "engine/core/ascii.h"

namespace zor {

namespace {

bool Has(const std::string& text, std::string_view what) { return text.find(what) != std::string::npos; }

template <std::size_t N>
bool HasAny(const std::string& text, const std::array<std::string_view, N>& what) {
  for (std::string_view w : what)
    if (Has(text, w)) return true;
  return false;
}

// The GNU licences with the version the text names: "GPL-3.0+", "GPL-2.0+".
std::string GplForm(const std::string& t, const char* name) {
  // Any mention of version 3 wins, even beside version 2; a text that names no version gets
  // "-2.0+".
  const bool three = HasAny(t, std::array<std::string_view, 4>{"version 3", "gpl-3", "gplv3", "gpl 3"});
  return std::string(name) + (three ? "-3.0+" : "-2.0+");
}

}  // namespace

std::string ClassifyLicence(std::string_view text) {
  // Only the text is lowered, so each phrase searched for below has to be written in lower case.
  const std::string t = AsciiLower(std::string(text));
  if (HasAny(t, std::array<std::string_view, 4>{"scripts.sil.org/ofl", "openfontlicense.org", "open font license",
                                                 "ofl-1.1"}))
    return Has(t, "version 1.0") || Has(t, "ofl-1.0") ? "OFL-1.0" : "OFL-1.1";
  // Reached only when none of the phrases above occur, as with a bare "OFL-1.0" identifier.
  if (Has(t, "ofl-1.0")) return "OFL-1.0";
  if (HasAny(t, std::array<std::string_view, 3>{"apache.org/licenses", "apache license", "apache-2.0"}))
    return "Apache-2.0";
  if (HasAny(t, std::array<std::string_view, 4>{"ubuntu font licen", "font.ubuntu.com/licen", "ufl-1.0",
                                                 "ubuntu-font-licen"}))
    return "Ubuntu Font Licence";
  if (HasAny(t, std::array<std::string_view, 2>{"gust font license", "gust-font-license"})) return "GUST Font License";
  if (HasAny(t, std::array<std::string_view, 3>{"latex project public license", "latex-project.org/lppl", "lppl"}))
    return "LPPL";
  // The Liberation fonts' own licence is the GPL version 2 with font exceptions.
  if (Has(t, "liberationfontlicense") || Has(t, "liberation fonts license")) return "GPL-2.0 with font exception";
  // Tested before the GPL form is chosen, because the Affero licence's name also contains "general
  // public license".
  const bool agpl = Has(t, "affero") || Has(t, "agpl");
  if (agpl || HasAny(t, std::array<std::string_view, 4>{"general public license", "gnu.org/copyleft/gpl",
                                                         "gnu.org/licenses", "fsf.org/licenses/gpl"}) ||
      Has(t, "gpl")) {
    const std::string form = agpl ? std::string("AGPL-3.0+") : GplForm(t, "GPL");
    // Looked for only once a GNU licence is found, so "GNU General Public License version 2 with
    // font exception" becomes "GPL-2.0+ with font exception".
    const bool exception = HasAny(t, std::array<std::string_view, 3>{"font exception", "font-exception",
                                                                     "as a special exception"});
    return exception ? form + " with font exception" : form;
  }
  if (HasAny(t, std::array<std::string_view, 4>{"bitstream vera", "vera license", "bitstream-vera",
                                                 "dejavu-fonts.org/wiki/license"}) ||
      Has(t, "dejavu.sourceforge.net/wiki/index.php/license"))
    return "Bitstream Vera";
  if (Has(t, "stixfonts.org/user_license")) return "STIX Font License";
  // The bare word must be the whole text, since "mit" also occurs inside words such as "permitted"
  // and "limited".
  if (HasAny(t, std::array<std::string_view, 3>{"mit license", "licenses/mit", "mit-license"}) || t == "mit")
    return "MIT";
  if (HasAny(t, std::array<std::string_view, 2>{"cc0", "creativecommons.org/publicdomain/zero"})) return "CC0-1.0";
  if (Has(t, "public domain")) return "Public domain";
  return {};
}

std::string FontLicence(std::string_view description, std::string_view url, std::string_view copyright,
                        std::string_view declared) {
  // Description and URL are classified as one text, so the order of tests outranks the order of
  // fields: "MIT License" with a scripts.sil.org/OFL URL gives "OFL-1.1". The line break keeps a
  // phrase from forming across the join.
  std::string licence = ClassifyLicence(std::string(description) + "\n" + std::string(url));
  if (licence.empty()) licence = ClassifyLicence(copyright);
  if (licence.empty()) licence = ClassifyLicence(declared);
  return licence.empty() ? std::string("unknown") : licence;
}

}  // namespace zor
