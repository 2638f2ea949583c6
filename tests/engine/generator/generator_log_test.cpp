/*
 * Tests the text log kept in a database's folder. Two tables are crossed: things planted where the
 * log should be, and functions that write to it directly or while making fonts. Each pair gets its
 * own sandbox, where the database is created first, then the obstacle planted, then the writer
 * run. A second test covers ordinary appending, the search for the log whatever its case, and a
 * folder that does not exist.
 */
#include "engine/generator/generator_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/errors.h"
#include "engine/generator/build_database.h"
#include "engine/generator/pattern_generator.h"
#include "fake_rasteriser.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Alpha has to be installed, or the font writers would fail for lack of the font and not because
// of the log.
std::unique_ptr<IGlyphRasteriser> MakeInstalled() {
  auto r = std::make_unique<test::FakeRasteriser>();
  test::AddPlainFont(*r, "Alpha", ' ', 1);
  return r;
}

// What is planted as the log of the database in box/D, and the name it has.
struct Planted {
  const char* name;
  const char* leaf;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*plant)(const test::Sandbox& box, const fs::path& log);
  // The part of the error text that follows the log's path and a blank.
  const char* message;
};

// Opening a fifo for writing normally waits for a reader, so a writer that did not look first
// could hang on the last case.
const Planted kPlanted[] = {
    {"link to a user's file", "info.txt",
     [](const test::Sandbox& box, const fs::path& log) {
       // The link gets a target with known contents, so that a write through it would show.
       box.writeFile("notes.txt", "the user's own text\n");
       fs::create_symlink(box / "notes.txt", log);
     },
     "is a symbolic link"},
    {"dangling link", "info.txt",
     [](const test::Sandbox& box, const fs::path& log) { fs::create_symlink(box / "made-by-the-log", log); },
     "is a symbolic link"},
    {"link spelt in capitals", "INFO.TXT",
     [](const test::Sandbox& box, const fs::path& log) {
       box.writeFile("notes.txt", "the user's own text\n");
       fs::create_symlink(box / "notes.txt", log);
     },
     "is a symbolic link"},
    {"fifo", "info.txt",
     [](const test::Sandbox&, const fs::path& log) { ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0); },
     "is not a regular file"},
};

struct Writer {
  const char* name;
  std::function<void(TDatabase& db)> write;
};

const Writer kWriters[] = {
    {"AppendLogLines", [](TDatabase& db) { AppendLogLines(db, {"a line", "another"}); }},
    {"GenerateFont", [](TDatabase& db) { GenerateFont(db, TFontEntry{"Alpha", "PRI", 1, ' '}, *MakeInstalled(), nullptr); }},
    {"BuildDatabase",
     [](TDatabase& db) { BuildDatabase(db, {{TFontEntry{"Alpha", "PRI", 0, ' '}}}, MakeInstalled, 1); }},
};

// Every writer refuses a log it would not write as a file of the database,
// with a message naming it, and writes nothing through it or beside it.
TEST(GeneratorLog, ALinkedOrIrregularLogIsRefusedNamingIt) {
  for (const Planted& p : kPlanted)
    for (const Writer& w : kWriters) {
      SCOPED_TRACE(std::string(p.name) + ", " + w.name);
      test::Sandbox box;
      fs::create_directories(box / "D");
      TDatabaseHandles h;
      h.SetDatabaseDirectory(0, box.str() + "D/");
      ASSERT_TRUE(h.CreateDatabase(0));
      // Planted once the folder and the database exist, and before the writer first looks for the
      // log.
      p.plant(box, box / "D" / p.leaf);
      TDatabase db(box.str() + "D/");
      try {
        w.write(db);
        ADD_FAILURE() << "the log was accepted";
      } catch (const ZorError& e) {
        // The path must appear as the file is spelt on disk, INFO.TXT included.
        EXPECT_NE(std::string(e.what()).find(box.str() + "D/" + p.leaf + " " + p.message), std::string::npos)
            << e.what();
      }
      // The refusal comes before any font enters the catalogue.
      EXPECT_EQ(db.FontCount(), 0);
      // Appending through a dangling link would create its target.
      EXPECT_FALSE(fs::exists(box / "made-by-the-log"));
      if (fs::exists(box / "notes.txt")) EXPECT_EQ(box.readFile("notes.txt"), "the user's own text\n");
    }
}

TEST(GeneratorLog, LinesAreAppendedToTheLogOfAnyCase) {
  test::Sandbox box;
  TDatabase db(box.str());
  AppendLogLine(db, "first");
  AppendLogLines(db, {"second", ""});
  // Each line ends in CR LF, so the empty string leaves a bare line end.
  EXPECT_EQ(box.readFile("info.txt"), "first\r\nsecond\r\n\r\n");
  // The next append must find the renamed file and not start a second log beside it.
  fs::rename(box / "info.txt", box / "Info.TXT");
  AppendLogLine(db, "third");
  EXPECT_EQ(box.readFile("Info.TXT"), "first\r\nsecond\r\n\r\nthird\r\n");
  EXPECT_FALSE(fs::exists(box / "info.txt"));
  // A log that cannot be written (here: its folder is missing) is dropped,
  // not an error.
  TDatabase missing(box.str() + "no/such/folder/");
  EXPECT_NO_THROW(AppendLogLine(missing, "dropped"));
}

}  // namespace
}  // namespace zor
