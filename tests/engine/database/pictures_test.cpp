/*
 * Checks how file names for font pictures and text pictures are derived and matched with what is
 * on disk. A catalogue entry or a picture name becomes a relative path with fixed spelling, and
 * each component is then matched with existing names without regard to case. PictureFileName
 * returns a path whether or not the picture exists, while TextPictureFileName returns one only for
 * a file that is there. Names that would lead out of the database folder give an empty string in
 * both.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/app/text_table.h"
#include "engine/database/database.h"
#include "engine/database/picture_folders.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// ---- Font picture names ----------------------------------------------------------

struct PictureCase {
  TFontEntry entry;
  std::string relative;  // empty: no picture
};

class PictureFileNameTest : public ::testing::TestWithParam<PictureCase> {};

// The number is written with five digits, and the style adds 4, 8 or 12 to the first one, shown as
// a hex digit. Number 21000 in style '2' gives 2 + 8 = 10, so A1000; 32767 in style '3' gives 3 +
// 12 = 15, so F2767.
TEST_P(PictureFileNameTest, FolderPerCodeAndStyleShiftedDigit) {
  test::Sandbox box;
  const TDatabase db(box.str());
  const auto& c = GetParam();
  EXPECT_EQ(db.PictureFileName(c.entry), c.relative.empty() ? "" : box.str() + c.relative)
      << "'" << c.entry.Code << "' " << c.entry.PictureNumber << " style '" << c.entry.Style << "'";
}

// Numbers stop at 32767, so the first digit is at most 3 and the four styles never share a name:
// 0-3, 4-7, 8-B and C-F.
INSTANTIATE_TEST_SUITE_P(
    Entries, PictureFileNameTest,
    ::testing::Values(PictureCase{{"G", "ADO", 123, ' '}, "PICT/ADO/ADO00123.BMP"},
                      PictureCase{{"G", "ADO", 123, '1'}, "PICT/ADO/ADO40123.BMP"},
                      PictureCase{{"G", "ADO", 123, '2'}, "PICT/ADO/ADO80123.BMP"},
                      PictureCase{{"G", "ADO", 123, '3'}, "PICT/ADO/ADOC0123.BMP"},
                      PictureCase{{"G", "PRI", 7, '1'}, "PICT/PRI/PRI40007.BMP"},
                      PictureCase{{"G", "ADO", 32767, ' '}, "PICT/ADO/ADO32767.BMP"},
                      PictureCase{{"G", "ADO", 32767, '3'}, "PICT/ADO/ADOF2767.BMP"},
                      PictureCase{{"G", "ADO", 21000, '2'}, "PICT/ADO/ADOA1000.BMP"},
                      PictureCase{{"G", "ADO", 10000, '1'}, "PICT/ADO/ADO50000.BMP"},
                      PictureCase{{"G", "ADO", 0, 'x'}, "PICT/ADO/ADO00000.BMP"},  // unknown style: regular
                      // Trailing blanks of a short code are not part of the names.
                      PictureCase{{"G", "AB ", 5, ' '}, "PICT/AB/AB00005.BMP"},
                      PictureCase{{"G", "A B", 1, '2'}, "PICT/A B/A B80001.BMP"},
                      PictureCase{{"G", "---", 0, ' '}, "PICT/---/---00000.BMP"},
                      // Codes that would lead out of the folder, or name none, give no picture.
                      PictureCase{{"G", "..", 1, ' '}, ""}, PictureCase{{"G", ".. ", 1, ' '}, ""},
                      PictureCase{{"G", " . ", 1, ' '}, ""}, PictureCase{{"G", "../", 1, ' '}, ""},
                      PictureCase{{"G", "a/b", 1, ' '}, ""}, PictureCase{{"G", "a\\b", 1, ' '}, ""},
                      PictureCase{{"G", std::string("A\0B", 3), 1, ' '}, ""},
                      PictureCase{{"G", "   ", 1, ' '}, ""}, PictureCase{{"G", "", 1, ' '}, ""},
                      // Numbers the five digits cannot carry.
                      PictureCase{{"G", "ADO", -1, ' '}, ""}, PictureCase{{"G", "ADO", 32768, '3'}, ""}));

TEST(PictureFileNameCase, ExistingPictureFoundWhateverItsCase) {
  test::Sandbox box;
  box.writeFile("Pict/ado/ado40123.bmp", "BM");
  const TDatabase db(box.str());
  const std::string p = db.PictureFileName({"G", "ADO", 123, '1'});
  EXPECT_EQ(p, box.str() + "Pict/ado/ado40123.bmp");
  EXPECT_TRUE(FileExists(p));
  // A sibling that is not there keeps the fixed spelling below the folders found.
  EXPECT_EQ(db.PictureFileName({"G", "ADO", 124, '1'}), box.str() + "Pict/ado/ADO40124.BMP");
}

// A writer's paths are the database's, read once per folder: pictures of any
// case on disk, the smallest of two spellings, folders yet to be made, and
// unsafe codes.
TEST(PictureFoldersTest, SamePathsAsTheDatabaseGives) {
  test::Sandbox box;
  box.writeFile("Pict/ado/ado40123.bmp", "BM");
  box.writeFile("Pict/ado/ADO00007.bmp", "BM");
  box.writeFile("Pict/ado/ado00007.BMP", "BM");
  box.writeFile("Pict/ado/ADO00009.BMP", "BM");
  const TDatabase db(box.str());
  // In order: a picture in lower case, one with two spellings, an exact one, one that is missing
  // from a folder that exists, one whose folder does not exist, and a code that gives no picture.
  const std::vector<TFontEntry> entries = {{"G", "ADO", 123, '1'}, {"G", "ADO", 7, ' '}, {"G", "ADO", 9, ' '},
                                           {"G", "ADO", 124, '1'}, {"G", "LIN", 1, ' '}, {"G", "..", 1, ' '}};
  TPictureFolders folders(db);
  for (const TFontEntry& e : entries)
    EXPECT_EQ(folders.PictureFileName(e), db.PictureFileName(e)) << e.Code << " " << e.PictureNumber;
  // Capitals sort before small letters, so ADO00007.bmp is smaller than ado00007.BMP.
  EXPECT_EQ(folders.PictureFileName(entries[1]), box.str() + "Pict/ado/ADO00007.bmp");
  // A picture named once keeps its name once it is written.
  const std::string fresh = folders.PictureFileName(entries[3]);
  // Entry 3 was named before its file existed. Once the file is written under that very name, the
  // folders object used earlier and a new look-up by the database must still agree on it.
  box.writeFile(fresh.substr(box.str().size()), "BM");
  EXPECT_EQ(folders.PictureFileName(entries[3]), fresh);
  EXPECT_EQ(db.PictureFileName(entries[3]), fresh);
}

// ---- Text pictures -------------------------------------------------------------

struct TextCase {
  const char* what;
  // Stored as text 1000, from which the look-up takes the language folder below TEXT.
  std::string language;
  std::vector<std::string> files;
  std::string name;
  std::string expected;  // relative; empty: none
};

class TextPictureTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextPictureTest, LanguageFolderThenTextFolder) {
  const auto& c = GetParam();
  test::Sandbox box;
  for (const auto& f : c.files) box.writeFile(f, "BM");
  TextTable texts;
  texts.Set(1000, c.language);
  const TDatabase db(box.str());
  EXPECT_EQ(db.TextPictureFileName(c.name, texts), c.expected.empty() ? "" : box.str() + c.expected) << c.what;
}

// The file lists contain decoys: TEXT/G must be ignored for language E, x.BMP in the root is what
// ../x or a language of .. would reach, and TEXT/ADO.BMP/x makes ADO.BMP a folder. A refused
// language does not end the search, as the general TEXT folder is still tried.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextPictureTest,
    ::testing::Values(
        TextCase{"language version first", "E", {"TEXT/E/ADO.BMP", "TEXT/ADO.BMP"}, "ADO", "TEXT/E/ADO.BMP"},
        TextCase{"general version", "E", {"TEXT/ADO.BMP", "TEXT/G/ADO.BMP"}, "ADO", "TEXT/ADO.BMP"},
        TextCase{"neither", "E", {"TEXT/LIN.BMP"}, "ADO", ""},
        TextCase{"no language letter", "", {"TEXT/adobe.BMP"}, "adobe", "TEXT/adobe.BMP"},
        TextCase{"any case on disk", "E", {"text/e/Adobe.bmp"}, "adobe", "text/e/Adobe.bmp"},
        TextCase{"short code", "E", {"TEXT/AB.BMP"}, "AB ", "TEXT/AB.BMP"},
        TextCase{"folder is no picture", "E", {"TEXT/ADO.BMP/x"}, "ADO", ""},
        TextCase{"unsafe name", "E", {"TEXT/E/x.BMP", "x.BMP"}, "../x", ""},
        TextCase{"unsafe language", "..", {"x.BMP", "TEXT/x.BMP"}, "x", "TEXT/x.BMP"},
        TextCase{"empty name", "E", {"TEXT/.BMP"}, "", ""}));

// ---- Resolving names -------------------------------------------------------------

TEST(ResolvePathTest, EachComponentMatchedWithoutRegardToCase) {
  test::Sandbox box;
  box.writeFile("fontlist.idx", "");
  box.writeFile("Pict/Ado/x.BMP", "");
  box.writeFile("pict2/z", "");
  const std::string d = box.str();
  EXPECT_EQ(ResolvePath(d, "FONTLIST.IDX"), d + "fontlist.idx");
  EXPECT_EQ(ResolvePath(d, "PICT/ADO/X.bmp"), d + "Pict/Ado/x.BMP");
  // LIN does not exist, so it and what follows keep the requested spelling, while the PICT before
  // it takes the one on disk.
  EXPECT_EQ(ResolvePath(d, "PICT/LIN/X.bmp"), d + "Pict/LIN/X.bmp");
  EXPECT_EQ(ResolvePath(d, "FONTLIST.ALL"), d + "FONTLIST.ALL");
  // A name is not a prefix of a longer one.
  EXPECT_EQ(ResolvePath(d, "PICT2/Z"), d + "pict2/z");
  EXPECT_EQ(ResolvePath(d, "PIC"), d + "PIC");
  // The directory is used as it stands, with or without its separator.
  EXPECT_EQ(ResolvePath(box.path().string(), "FONTLIST.IDX"), d + "fontlist.idx");
  EXPECT_EQ(TDatabase(d).CatalogueFileName(), d + "fontlist.idx");
}

// Needs a case-sensitive file system, where dta and Dta are two folders. DTA matches neither
// exactly, so the smaller in byte order wins: D is 0x44 and d is 0x64.
TEST(ResolvePathTest, ExactSpellingWinsThenSmallest) {
  test::Sandbox box;
  fs::create_directory(box / "dta");
  fs::create_directory(box / "Dta");
  EXPECT_EQ(ResolvePath(box.str(), "dta"), box.str() + "dta");
  EXPECT_EQ(ResolvePath(box.str(), "DTA"), box.str() + "Dta");
}

// An empty file counts as existing, which matters because the files of a newly created database
// are empty.
TEST(FileExistsTest, FilesOfAnySizeButNotFolders) {
  test::Sandbox box;
  box.writeFile("empty", "");
  box.writeFile("full", "x");
  fs::create_directory(box / "dir");
  EXPECT_TRUE(FileExists((box / "empty").string()));
  EXPECT_TRUE(FileExists((box / "full").string()));
  EXPECT_FALSE(FileExists((box / "dir").string()));
  EXPECT_FALSE(FileExists((box / "none").string()));
  EXPECT_FALSE(FileExists(""));
}

}  // namespace
}  // namespace zor
