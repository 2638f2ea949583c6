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
};

// dpkg's lists are read once, at the first file they are needed for; a
// package.json once per package folder. Not for several threads at once.
class TFontOriginFinder {
 public:
  explicit TFontOriginFinder(std::string dpkgInfoDir = "/var/lib/dpkg/info");

  TFontFileOrigin Of(const std::string& file);

 private:
  const std::string* dpkgPackageOf(const std::string& file);

  std::string infoDir_;
  bool indexed_ = false;
  std::map<std::string, std::string> dpkgFiles_;  // font file path -> package
  std::map<std::string, TFontFileOrigin> packageJsons_;  // by package folder
};

// Sets each face's origin: kind and package as finder finds them for its
// file; the licence the package declares where the font names none; the
// Google Fonts family (the typographic family the font names, else its
// family) for fontsource faces only.
void FindFaceOrigins(std::vector<InstalledFace>& faces, TFontOriginFinder& finder);
// The same with dpkg's lists at their place.
void FindFaceOrigins(std::vector<InstalledFace>& faces);

// The top-level string members "name", "version" and "license" of a
// package.json text; members not found stay empty.
struct TPackageJson {
  std::string name, version, license;
};
TPackageJson ParsePackageJson(const std::string& text);

}  // namespace zor
