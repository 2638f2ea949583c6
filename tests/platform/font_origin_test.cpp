/*
 * Checks how a font file is traced to the Debian or Fontsource package it came from, and what the
 * face then takes from that package. The parsing of package.json and of Fontsource file names is
 * tested on plain strings, and the finder on a small tree of package lists and folders in a
 * sandbox. The later tests go through DescribeFontFiles with real fonts, often copied into such a
 * tree, and look at the origin, family, weight and slant that come out. Tests that need an
 * installed font skip themselves when it is missing.
 */
#include "platform/fonts/font_origin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fonts/font_catalog.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kEbGaramond = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";

// Only string values directly in the outermost object count. Members of nested objects and strings
// in arrays are passed over, a number or object as value leaves the field empty, and the first of
// two equal keys wins.
TEST(PackageJson, TopLevelMembersOnly) {
  struct Case {
    const char* text;
    TPackageJson expected;
  };
  const Case cases[] = {
      {R"({"name": "@fontsource/eb-garamond", "version": "5.0.8", "license": "OFL-1.1"})",
       {"@fontsource/eb-garamond", "5.0.8", "OFL-1.1", ""}},
      {R"({"id": "alumni-sans", "family": "Alumni Sans", "variable": {"family": "x"}})",
       {"", "", "", "Alumni Sans"}},
      {R"({"author": {"name": "someone", "license": "x"}, "files": ["name", "version"], "name": "a"})",
       {"a", "", "", ""}},
      {R"({"name": "a\"b\\c\u00e9", "version": 5, "license": {"type": "MIT"}})", {"a\"b\\c\xc3\xa9", "", "", ""}},
      {R"({"name": "first", "name": "second"})", {"first", "", "", ""}},
      {R"(["name", "x"])", {}},
      {R"({"name": "unterminated)", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const TPackageJson got = ParsePackageJson(c.text);
    EXPECT_EQ(got.name, c.expected.name) << c.text;
    EXPECT_EQ(got.version, c.expected.version) << c.text;
    EXPECT_EQ(got.license, c.expected.license) << c.text;
    EXPECT_EQ(got.family, c.expected.family) << c.text;
  }
}

// Three ways lead to a package: a dpkg list that names the file, a folder below sources/debian/,
// and a folder below node_modules/@fontsource/. Whatever fits none of them is a plain file with an
// empty package.
TEST(FontOrigin, FetchedTreesDpkgListsAndTheRest) {
  test::Sandbox box;
  box.writeFile("info/fonts-foo.list", "/usr/share/fonts/foo\n/usr/share/fonts/foo/Foo.ttf\n/usr/share/doc/foo\n");
  // The architecture after the colon is part of the list's file name but not of the package, so
  // the answer must be "libbar".
  box.writeFile("info/libbar:amd64.list", box.str() + "real/Bar.otf\n");
  // Only .list files count: Other.ttf is named here alone and must stay without a package.
  box.writeFile("info/fonts-foo.md5sums", "/usr/share/fonts/foo/Other.ttf\n");
  box.writeFile("real/Bar.otf", "x");
  // No list names the link itself; the finder has to follow it to real/Bar.otf.
  fs::create_symlink(box / "real/Bar.otf", box / "Link.otf");
  box.writeFile("large/sources/fontsource/node_modules/@fontsource/eb-garamond/package.json",
                R"({"name": "@fontsource/eb-garamond", "version": "5.0.8", "license": "OFL-1.1"})");
  // The lists are all written before the finder is made, so the test does not depend on when it
  // reads them.
  TFontOriginFinder finder(box.str() + "info");
  struct Case {
    std::string file;
    FontSourceKind kind;
    std::string package;
    std::string declared;
  };
  const std::string fsrc = box.str() + "large/sources/fontsource/node_modules/@fontsource/";
  // In the debian tree the path alone decides: the folder after sources/debian/ is the package,
  // also in a relative path, and with nothing after it there is no package. The version and the
  // declared licence come from package.json; lato has none here, so its package is named without a
  // version.
  const Case cases[] = {
      {"/usr/share/fonts/foo/Foo.ttf", FontSourceKind::Debian, "fonts-foo", ""},
      {box.str() + "real/Bar.otf", FontSourceKind::Debian, "libbar", ""},
      {box.str() + "Link.otf", FontSourceKind::Debian, "libbar", ""},  // through a link
      {"/usr/share/fonts/foo/Other.ttf", FontSourceKind::File, "", ""},  // no list names it
      {box.str() + "large/sources/debian/fonts-ebgaramond/usr/share/fonts/opentype/x.otf", FontSourceKind::Debian,
       "fonts-ebgaramond", ""},
      {"rel/sources/debian/fonts-a/b.ttf", FontSourceKind::Debian, "fonts-a", ""},
      {box.str() + "sources/debian/", FontSourceKind::File, "", ""},
      {fsrc + "eb-garamond/files/eb-garamond-latin-400-normal.woff2", FontSourceKind::Fontsource,
       "@fontsource/eb-garamond@5.0.8", "OFL-1.1"},
      {fsrc + "lato/files/lato-latin-400-normal.woff2", FontSourceKind::Fontsource, "@fontsource/lato", ""},
      {box.str() + "@fontsource/lato/files/x.woff2", FontSourceKind::File, "", ""},  // not in node_modules
      {"Loose.ttf", FontSourceKind::File, "", ""},
  };
  // One finder answers all cases in turn, so no answer may depend on the ones before it.
  for (const Case& c : cases) {
    const TFontFileOrigin o = finder.Of(c.file);
    EXPECT_EQ(o.kind, c.kind) << c.file;
    EXPECT_EQ(o.package, c.package) << c.file;
    EXPECT_EQ(o.declaredLicence, c.declared) << c.file;
  }
}

// The one face of a font file, described as a build describes it.
InstalledFace DescribeOne(const std::string& file) {
  const std::vector<InstalledFace> faces = DescribeFontFiles({file});
  EXPECT_EQ(faces.size(), 1u) << file;
  // With no face, a default one is returned so that the caller's checks fail instead of front()
  // reading an empty vector.
  return faces.empty() ? InstalledFace{} : faces.front();
}

TEST(FontOrigin, InstalledFontsNameTheirPackageAndLicence) {
  for (const std::string& file : {kDejaVuSans, kEbGaramond})
    if (!fs::exists(file)) GTEST_SKIP() << file << " is not installed";
  const InstalledFace dejavu = DescribeOne(kDejaVuSans);
  // The fields are kind, package, family and licence. The family stays empty for Debian packages;
  // the licence is the one found for the font.
  EXPECT_EQ(dejavu.origin, (TFontOrigin{FontSourceKind::Debian, "fonts-dejavu-core", "", "Bitstream Vera"}));
  const InstalledFace garamond = DescribeOne(kEbGaramond);
  EXPECT_EQ(garamond.origin, (TFontOrigin{FontSourceKind::Debian, "fonts-ebgaramond", "", "OFL-1.1"}));
}

TEST(FontOrigin, FontsourceCopiesTakeTheFontsLicenceThenThePackages) {
  if (!fs::exists(kDejaVuSans)) GTEST_SKIP() << kDejaVuSans << " is not installed";
  test::Sandbox box;
  const std::string dir = "node_modules/@fontsource/dejavu-sans/";
  // The package says MIT while the font carries the Bitstream Vera licence, so the result shows
  // which of the two wins.
  box.writeFile(dir + "package.json", R"({"name": "@fontsource/dejavu-sans", "version": "1.2.3", "license": "MIT"})");
  fs::create_directories(box / (dir + "files"));
  fs::copy_file(kDejaVuSans, box / (dir + "files/dejavu-sans-latin-400-normal.ttf"));
  const InstalledFace copy = DescribeOne((box / (dir + "files/dejavu-sans-latin-400-normal.ttf")).string());
  EXPECT_EQ(copy.origin,
            (TFontOrigin{FontSourceKind::Fontsource, "@fontsource/dejavu-sans@1.2.3", "DejaVu Sans", "Bitstream Vera"}));

  // A face that names no licence takes the package's.
  std::vector<InstalledFace> faces = {copy};
  // "unknown" is what a face without a licence of its own carries, and it is this value that lets
  // the package's licence in. The family is cleared too, so that both must be found again.
  faces[0].origin.licence = "unknown";
  faces[0].origin.family.clear();
  FindFaceOrigins(faces);
  EXPECT_EQ(faces[0].origin.licence, "MIT");
  EXPECT_EQ(faces[0].origin.family, "DejaVu Sans");
}

// The weight and slant are the last two parts of the name, so hyphens in the family, as in
// noto-serif-hk, do no harm. A name is valid only with a weight in whole hundreds and the ending
// .woff or .woff2.
TEST(FontOrigin, FontsourceFileNamesGiveWeightAndSlant) {
  struct Case {
    const char* file;
    TFontsourceFileStyle style;
    const char* family;  // of "Lora" at that weight
  };
  const Case cases[] = {
      {"/x/files/lora-latin-400-normal.woff2", {true, 400, false}, "Lora"},
      {"/x/files/lora-latin-700-italic.woff2", {true, 700, true}, "Lora"},
      {"/x/files/alumni-sans-latin-100-normal.woff", {true, 100, false}, "Lora Thin"},
      {"/x/files/noto-serif-hk-latin-600-italic.woff2", {true, 600, true}, "Lora SemiBold"},
      {"/x/files/lora-latin-900-normal.woff2", {true, 900, false}, "Lora Black"},
      {"/x/files/lora-latin-wght-normal.woff2", {}, nullptr},  // a variable file
      {"/x/files/lora-latin-400-normal.ttf", {}, nullptr},
      {"/x/files/lora-latin-450-normal.woff2", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const TFontsourceFileStyle got = FontsourceFileStyle(c.file);
    EXPECT_EQ(got.valid, c.style.valid);
    // A null family marks the names that must be refused; their weight and slant mean nothing and
    // are not compared.
    if (!c.family) continue;
    EXPECT_EQ(got.weight, c.style.weight);
    EXPECT_EQ(got.italic, c.style.italic);
    // Weights 400 and 700 leave the family name alone, as regular and bold of one family; others
    // add their word, so 600 gives "Lora SemiBold".
    EXPECT_EQ(FontsourceFamily("Lora", got.weight), c.family);
  }
}

// Google's static instances of a variable family keep one master's names in
// every weight; the package's family and the file's weight name them.
TEST(FontOrigin, FontsourceStaticInstancesAreNamedByTheirPackage) {
  if (!fs::exists(kDejaVuSans)) GTEST_SKIP() << kDejaVuSans << " is not installed";
  test::Sandbox box;
  const std::string dir = "node_modules/@fontsource/dejavu-test/";
  box.writeFile(dir + "package.json", R"({"name": "@fontsource/dejavu-test", "version": "5.3.0"})");
  // The family comes from metadata.json, as package.json gives none here.
  box.writeFile(dir + "metadata.json", R"({"id": "dejavu-test", "family": "DejaVu Test", "weights": [300]})");
  fs::create_directories(box / (dir + "files"));
  // The copy keeps its TrueType bytes under a .woff2 name. FreeType goes by the contents, while
  // the name supplies weight 300 and italic, which the upright regular font inside contradicts.
  const std::string file = (box / (dir + "files/dejavu-test-latin-300-italic.woff2")).string();
  fs::copy_file(kDejaVuSans, file);
  const InstalledFace face = DescribeOne(file);
  // "DejaVu Test" at weight 300 gets the word Light.
  EXPECT_EQ(face.family, "DejaVu Test Light");
  EXPECT_EQ(face.weight, 300);
  EXPECT_TRUE(face.italic);
  EXPECT_EQ(face.origin.family, "DejaVu Test");

  // Without the package's family the font's own names stand.
  fs::remove(box / (dir + "metadata.json"));
  // This name also says 300 and italic, but without a package family neither is taken over: the
  // face stays upright under the font's own name.
  const std::string plain = (box / (dir + "files/dejavu-plain-latin-300-italic.woff2")).string();
  fs::copy_file(kDejaVuSans, plain);
  const InstalledFace own = DescribeOne(plain);
  EXPECT_EQ(own.family, "DejaVu Sans");
  EXPECT_FALSE(own.italic);
}

// A font that names no licence of its own takes the one its Debian package's
// copyright file gives it.
TEST(FontOrigin, DebianFontsWithoutALicenceTakeTheirPackagesCopyright) {
  const std::string urw = "/usr/share/fonts/opentype/urw-base35/C059-Bold.otf";
  if (!fs::exists(urw)) GTEST_SKIP() << urw << " is not installed";
  test::Sandbox box;
  const std::string root = "large/sources/debian/fonts-urw-base35/";
  fs::create_directories(box / (root + "usr/share/fonts/opentype/urw-base35"));
  const std::string copy = (box / (root + "usr/share/fonts/opentype/urw-base35/C059-Bold.otf")).string();
  fs::copy_file(urw, copy);
  EXPECT_EQ(DescribeOne(copy).origin.licence, "unknown");  // the font itself tells none

  box.writeFile(root + "usr/share/doc/fonts-urw-base35/copyright",
                "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n\n"
                "Files: *\nCopyright: 2017 URW\nLicense: AGPL-3 with Font exception\n\n"
                "Files: debian/*\nLicense: GPL-2+\n");
  const InstalledFace face = DescribeOne(copy);
  EXPECT_EQ(face.origin, (TFontOrigin{FontSourceKind::Debian, "fonts-urw-base35", "", "AGPL-3.0+ with font exception"}));
}

}  // namespace
}  // namespace zor
