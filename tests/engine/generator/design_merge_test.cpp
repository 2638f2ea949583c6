/*
 * Runs whole builds over small job lists and checks when a job is folded into an entry the
 * catalogue already holds and when it gets an entry of its own. Jobs reach a fake rasteriser by
 * font name or by file path, so the glyphs behind the path, not the job's name or code, settle
 * whether two designs are the same. After a build, Rows reads the entries back and Lines the
 * recorded sources, to be held against the counts and notes in the BuildResult. Builds within one
 * fixture test share a database, so an earlier call sets up what a later one finds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/database/font_sources.h"
#include "engine/generator/build_database.h"
#include "fake_rasteriser.h"
#include "support/sandbox.h"

namespace zor {
namespace {

using test::AddPlainFont;
using test::FakeRasteriser;

// "Serif" by name; the same design in two more files; "Other" a different
// design, also in a file.
std::unique_ptr<IGlyphRasteriser> MakeInstalled() {
  // BuildDatabase is handed this function rather than an object. Each call makes a new rasteriser,
  // because the selected font is state kept inside it.
  auto r = std::make_unique<FakeRasteriser>();
  // The last argument changes the bar widths and so makes the design: 'A' is 60 wide for 0, 95 for
  // 5 and 123 for 9.
  AddPlainFont(*r, "Serif", ' ', 0);
  AddPlainFont(*r, "Serif", '2', 4);
  AddPlainFont(*r, "Other", ' ', 9);
  AddPlainFont(*r, "Third", ' ', 5);
  // Both serif paths lead to the glyphs of the installed regular "Serif", so drawing them gives
  // the same shapes. A path missing here cannot be selected at all.
  r->files = {{"/google/serif.woff2", {"Serif", ' '}},
              {"/copy/serif.ttf", {"Serif", ' '}},
              {"/google/other.woff2", {"Other", ' '}},
              {"/copy/third.ttf", {"Third", ' '}},
              {"/google/serif-italic.woff2", {"Serif", '2'}}};
  return r;
}

TFontOrigin Origin(FontSourceKind kind, const std::string& package, const std::string& licence = "OFL-1.1") {
  return TFontOrigin{kind, package, kind == FontSourceKind::Fontsource ? "Serif" : "", licence};
}

FontJob Job(const std::string& name, const std::string& code, char style, TFontOrigin origin,
            const std::string& file = {}) {
  // The picture number is a plain 0; Rows leaves it out, so the expectations don't rest on it.
  FontJob job{TFontEntry{name, code, 0, style}};
  job.origin = std::move(origin);
  // An empty path means the font is drawn by its name. "SERIF" is no font of the fake, so a job of
  // that name needs a path.
  job.file = file;
  return job;
}

const TFontOrigin kDebian = Origin(FontSourceKind::Debian, "fonts-serif");
// Also used with /google/other.woff2, so an equal origin says nothing about an equal design.
const TFontOrigin kGoogle = Origin(FontSourceKind::Fontsource, "@fontsource/serif@1.0.0");

// Catalogue rows as "name/code/style".
std::vector<std::string> Rows(const TDatabase& db) {
  std::vector<std::string> rows;
  // Style is a single character and a blank for regular, hence expected rows such as "Serif/PRI/ "
  // with a blank at the end.
  for (const TFontEntry& e : db.ReadFontEntries()) rows.push_back(e.Name + "/" + e.Code + "/" + e.Style);
  return rows;
}

// SOURCES.TXT lines as "name/code/style kind package".
std::vector<std::string> Lines(const TDatabase& db) {
  std::vector<std::string> lines;
  const TFontSources sources = TFontSources::Load(db);
  for (const TFontSource& s : sources.All())
    lines.push_back(s.name + "/" + s.code + "/" + s.style + " " + FontSourceKindName(s.kind) + " " + s.package);
  return lines;
}

class DesignMerge : public ::testing::Test {
 protected:
  BuildResult Build(std::vector<FontJob> jobs, bool merge = true, int threads = 2) {
    return BuildDatabase(db, std::move(jobs), MakeInstalled, threads, nullptr, {}, {}, {}, merge);
  }
  // Must stay above db, whose initialiser reads the directory's path; members are built in the
  // order declared.
  test::Sandbox box;
  TDatabase db{box.str()};
};

TEST_F(DesignMerge, TheSameDesignFromAnotherSourceIsOneEntryWithBothSources) {
  struct Case {
    const char* name;
    FontJob second;
  };
  const Case cases[] = {
      {"same identity, Google Fonts", Job("Serif", "PRI", ' ', kGoogle, "/google/serif.woff2")},
      {"another code", Job("Serif", "GOO", ' ', kGoogle, "/google/serif.woff2")},
      {"another case of the name", Job("SERIF", "GOO", ' ', kGoogle, "/google/serif.woff2")},
      {"another Debian package", Job("Serif", "PRI", ' ', Origin(FontSourceKind::Debian, "fonts-serif2"),
                                     "/copy/serif.ttf")},
  };
  for (const Case& c : cases) {
    // A new directory for each case: in a shared one the first case's entry and sources would
    // change the counts of the next.
    test::Sandbox dir;
    TDatabase fresh(dir.str());
    const BuildResult r =
        BuildDatabase(fresh, {Job("Serif", "PRI", ' ', kDebian), c.second}, MakeInstalled, 2, nullptr, {}, {}, {}, true);
    EXPECT_EQ(r.merged, 1) << c.name;
    // The first job's identity stands. A second job "SERIF/GOO" leaves no row, and its source is
    // filed under Serif/PRI.
    EXPECT_EQ(Rows(fresh), std::vector<std::string>{"Serif/PRI/ "}) << c.name;
    // Two blanks before the kind: the first is the regular style, the second the separator.
    const std::string second = std::string("Serif/PRI/  ") + FontSourceKindName(c.second.origin.kind) + " " +
                               c.second.origin.package;
    EXPECT_EQ(Lines(fresh), (std::vector<std::string>{"Serif/PRI/  debian fonts-serif", second})) << c.name;
    ASSERT_EQ(r.notes.size(), 1u) << c.name;
    EXPECT_NE(r.notes[0].find("same design"), std::string::npos) << r.notes[0];
  }
}

TEST_F(DesignMerge, ADifferentDesignUnderTheSameNameIsCataloguedAndTold) {
  const BuildResult r = Build({Job("Serif", "PRI", ' ', kDebian), Job("Serif", "GOO", ' ', kGoogle, "/google/other.woff2"),
                               Job("Serif", "PRI", ' ', Origin(FontSourceKind::Debian, "fonts-third"), "/copy/third.ttf")});
  // Neither job matches the first one's shapes. GOO is a free identity and gets a row; the third
  // job's identity, Serif/PRI regular, is taken.
  EXPECT_EQ(r.merged, 0);
  EXPECT_EQ(Rows(db), (std::vector<std::string>{"Serif/PRI/ ", "Serif/GOO/ "}));
  // The same identity cannot hold a second design: left out, saying why.
  ASSERT_EQ(r.rejected.size(), 1u);
  EXPECT_EQ(r.rejected[0].entry.Code, "PRI");
  EXPECT_NE(r.rejected[0].reason.find("different design"), std::string::npos) << r.rejected[0].reason;
  ASSERT_EQ(r.notes.size(), 2u);
  EXPECT_NE(r.notes[0].find("different design"), std::string::npos) << r.notes[0];
  const std::string log = box.readFile("info.txt");
  EXPECT_NE(log.find(r.notes[0]), std::string::npos);
  // The rejected job leaves no source either: fonts-third is not listed.
  EXPECT_EQ(Lines(db), (std::vector<std::string>{"Serif/PRI/  debian fonts-serif",
                                                 "Serif/GOO/  fontsource @fontsource/serif@1.0.0"}));
}

TEST_F(DesignMerge, StylesAreComparedOnlyWithTheirOwn) {
  const BuildResult r =
      Build({Job("Serif", "PRI", ' ', kDebian), Job("Serif", "PRI", '2', kGoogle, "/google/serif-italic.woff2")});
  // If style were left out of the identity, the second job would be a different design under
  // Serif/PRI and be rejected, as in the test above.
  EXPECT_EQ(r.merged, 0);
  EXPECT_EQ(Rows(db), (std::vector<std::string>{"Serif/PRI/ ", "Serif/PRI/2"}));
}

TEST_F(DesignMerge, FontsCataloguedBeforeTakeFurtherSourcesAndASecondRunAddsNothing) {
  Build({Job("Serif", "PRI", ' ', kDebian)});
  const std::vector<FontJob> jobs = {Job("Serif", "PRI", ' ', kDebian),
                                     Job("Serif", "GOO", ' ', kGoogle, "/google/serif.woff2")};
  const BuildResult later = Build(jobs);
  EXPECT_EQ(later.merged, 1);  // compared with the patterns on disk
  // The Debian job repeats both an entry and its recorded source, so it counts here and not as
  // merged.
  EXPECT_EQ(later.alreadyCatalogued, 1);
  EXPECT_EQ(Rows(db), std::vector<std::string>{"Serif/PRI/ "});
  const std::string sources = box.readFile("SOURCES.TXT");
  const BuildResult again = Build(jobs);
  EXPECT_EQ(again.merged, 0);
  // The Google source was recorded by the run before, so that job now counts as catalogued too,
  // though no row has the code GOO.
  EXPECT_EQ(again.alreadyCatalogued, 2);
  EXPECT_TRUE(again.added.empty());
  // Compared as a whole, so a source line written a second time would show.
  EXPECT_EQ(box.readFile("SOURCES.TXT"), sources);
  EXPECT_EQ(Rows(db), std::vector<std::string>{"Serif/PRI/ "});
}

TEST_F(DesignMerge, SourcesOfFontsNoLongerCataloguedCountForNothing) {
  const std::vector<FontJob> jobs = {Job("Serif", "PRI", ' ', kDebian),
                                     Job("Serif", "OTH", ' ', kGoogle, "/google/other.woff2")};
  Build(jobs);
  ASSERT_EQ(Rows(db), (std::vector<std::string>{"Serif/PRI/ ", "Serif/OTH/ "}));
  // Keeps the first record only. SOURCES.TXT still has its line for Serif/OTH, which now belongs
  // to no entry.
  std::filesystem::resize_file(box / "FONTLIST.IDX", kFontRecordSize);  // cut short, as by a crash
  // The sorted catalogue still covers both fonts and has to be brought in step with the shortened
  // list before the next build.
  db.RebuildSortedCatalogue();
  const BuildResult r = Build(jobs);
  // Were the leftover source line believed, Serif/OTH would pass for catalogued and never come
  // back.
  EXPECT_EQ(r.added.size(), 1u);
  EXPECT_EQ(Rows(db), (std::vector<std::string>{"Serif/PRI/ ", "Serif/OTH/ "}));
}

TEST_F(DesignMerge, ACatalogueBuiltBeforeSourcesWereKeptGetsThemWithoutDrawing) {
  Build({Job("Serif", "PRI", ' ', {})});  // no origin: nothing to record
  EXPECT_FALSE(std::filesystem::exists(box / "SOURCES.TXT"));
  const BuildResult r = Build({Job("Serif", "PRI", ' ', kDebian), Job("Serif", "PRI", ' ', kGoogle, "/google/serif.woff2")});
  // The Debian job finds its identity in place and only adds the source; the Google job, with the
  // same identity and design, counts as merged.
  EXPECT_EQ(r.alreadyCatalogued, 1);
  EXPECT_EQ(r.merged, 1);
  EXPECT_EQ(Lines(db), (std::vector<std::string>{"Serif/PRI/  debian fonts-serif",
                                                 "Serif/PRI/  fontsource @fontsource/serif@1.0.0"}));
}

TEST_F(DesignMerge, WithoutMergingEveryIdentityIsCataloguedAsEver) {
  const BuildResult r = Build({Job("Serif", "PRI", ' ', kDebian), Job("Serif", "GOO", ' ', kGoogle, "/google/serif.woff2"),
                               Job("Serif", "PRI", ' ', kGoogle, "/google/serif.woff2")},
                              false);
  EXPECT_EQ(r.merged, 0);
  // The third job repeats the identity of the first. It is dropped with its source, so Serif/PRI
  // keeps the Debian line alone, while GOO gets a row despite its equal design.
  EXPECT_EQ(r.duplicates, 1);
  EXPECT_EQ(Rows(db), (std::vector<std::string>{"Serif/PRI/ ", "Serif/GOO/ "}));
  EXPECT_EQ(Lines(db), (std::vector<std::string>{"Serif/PRI/  debian fonts-serif",
                                                 "Serif/GOO/  fontsource @fontsource/serif@1.0.0"}));
}

TEST_F(DesignMerge, TheFilesDoNotDependOnTheThreadCount) {
  // Mixes the outcomes: new entries, a merge (GOO), another style, and a different design under a
  // known name (OTH).
  const std::vector<FontJob> jobs = {Job("Serif", "PRI", ' ', kDebian), Job("Other", "PRI", ' ', kDebian),
                                     Job("Serif", "GOO", ' ', kGoogle, "/google/serif.woff2"),
                                     Job("Serif", "PRI", '2', kDebian),
                                     Job("Serif", "OTH", ' ', kGoogle, "/google/other.woff2")};
  // The one-thread build in the fixture's directory is the reference for the others.
  Build(jobs, true, 1);
  for (int threads : {2, 4}) {
    test::Sandbox other;
    TDatabase db2(other.str());
    BuildDatabase(db2, jobs, MakeInstalled, threads, nullptr, {}, {}, {}, true);
    for (const char* file : {"FONTLIST.IDX", "SOURCES.TXT", "info.txt", "TWINS.TXT"})
      EXPECT_EQ(other.readFile(file), box.readFile(file)) << file << " on " << threads << " threads";
  }
}

}  // namespace
}  // namespace zor
