#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/database/font_sources.h"
#include "engine/generator/font_list.h"

namespace zor {

// Where a font file on this machine comes from, without running any
// command:
//  - a file under ".../sources/debian/<package>/" was extracted from that
//    Debian package (the large database's fetched fonts);
//  - a file in "node_modules/@fontsource/<id>/" comes from that npm package,
//    whose package.json gives its name, version and declared licence;
//  - else a file that dpkg's file lists (<info>/*.list) name belongs to
//    that package, also when found through a symbolic link;
//  - else a file of unknown origin.
struct TFontFileOrigin {
  FontSourceKind kind = FontSourceKind::File;
  std::string package;          // "fonts-ebgaramond", "@fontsource/eb-garamond@5.0.8"
  std::string declaredLicence;  // a fontsource package's "license", else empty
  std::string family;           // a fontsource package's family (metadata.json), else empty
};

// The weight and slant a fontsource file's name gives
// ("<id>-latin-300-italic.woff2"), or none for another name.
struct TFontsourceFileStyle {
  bool valid = false;
  int weight = 400;
  bool italic = false;
};
TFontsourceFileStyle FontsourceFileStyle(const std::string& fileName);

// The catalogue family of a Google Fonts static instance: the family, and
// for weights other than regular and bold the weight's usual name, as the
// fonts of one family from Debian are named ("Lora Medium", "Lora SemiBold").
std::string FontsourceFamily(const std::string& family, int weight);

// dpkg's lists are read once, at the first file they are needed for; a
// package.json once per package folder. Not for several threads at once.
class TFontOriginFinder {
 public:
  explicit TFontOriginFinder(std::string dpkgInfoDir = "/var/lib/dpkg/info", std::string docRoot = "/");

  TFontFileOrigin Of(const std::string& file);

  // The licence the machine-readable copyright file of the Debian package
  // the file came from gives it (the unpacked package's own file for the
  // large database's fonts, else /usr/share/doc/<package>/copyright under
  // docRoot); empty when it tells none.
  std::string DebianLicenceOf(const std::string& file, const std::string& package);

 private:
  const std::string* dpkgPackageOf(const std::string& file);

  std::string infoDir_;
  std::string docRoot_;
  std::map<std::string, std::string> copyrights_;  // copyright file path -> its text
  bool indexed_ = false;
  std::map<std::string, std::string> dpkgFiles_;  // font file path -> package
  std::map<std::string, TFontFileOrigin> packageJsons_;  // by package folder
};

// Sets each face's origin: kind and package as finder finds them for its
// file; the licence the package declares where the font names none (a
// fontsource package's "license", a Debian package's copyright file); the
// Google Fonts family (the package's, else the typographic family the font
// names, else its family) for fontsource faces only. A fontsource face whose
// package names its family and whose file name gives weight and slant takes
// its family, weight and slant from them: the static instances Google cuts
// from a variable font keep the name table of one master, so every weight
// of "Alumni Sans" would otherwise call itself "Alumni Sans Thin ...".
void FindFaceOrigins(std::vector<InstalledFace>& faces, TFontOriginFinder& finder);
// The same with dpkg's lists at their place.
void FindFaceOrigins(std::vector<InstalledFace>& faces);

// The top-level string members "name", "version", "license" and "family"
// of a package.json (or fontsource metadata.json) text; members not found
// stay empty.
struct TPackageJson {
  std::string name, version, license, family;
};
TPackageJson ParsePackageJson(const std::string& text);

}  // namespace zor
