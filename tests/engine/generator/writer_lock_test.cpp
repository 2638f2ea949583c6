// Every writing entry point of the generator holds the database's write
// lock: against another writer it fails before writing anything, or waits
// for it when asked, and then writes as it would alone.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/errors.h"
#include "engine/database/write_lock.h"
#include "engine/generator/build_database.h"
#include "engine/generator/database_creation.h"
#include "engine/generator/pattern_generator.h"
#include "fake_rasteriser.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;
using test::AddPlainFont;
using test::FakeRasteriser;

// Each call makes a rasteriser of its own with the same two fonts. BuildDatabase is handed this
// function itself, while the other entry points use a temporary that lives until the end of their
// statement.
std::unique_ptr<IGlyphRasteriser> MakeInstalled() {
  auto r = std::make_unique<FakeRasteriser>();
  AddPlainFont(*r, "Alpha", ' ', 1);
  AddPlainFont(*r, "Beta", ' ', 2);
  return r;
}

// Paths are kept relative to the sandbox, so that two sandboxes in different places compare equal
// when their files do. Directories are not recorded: an empty one makes no difference.
std::map<std::string, std::string> Files(const test::Sandbox& box) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(box.path()))
    if (e.is_regular_file()) {
      const std::string rel = fs::relative(e.path(), box.path()).string();
      files[rel] = box.readFile(rel);
    }
  return files;
}

// The callback opens its own database from the directory it is given, so one entry can run on
// several sandboxes and on another thread.
struct EntryPoint {
  const char* name;
  // Writes into the database at dir, meeting another writer as policy says.
  std::function<void(const std::string& dir, const WriteLockPolicy& policy)> write;
};

const EntryPoint kEntryPoints[] = {
    {"BuildDatabase",
     [](const std::string& dir, const WriteLockPolicy& policy) {
       TDatabase db(dir);
       // Prepare has stored Alpha as font 0, so the list of new numbers holds Beta's 1 and nothing
       // for Alpha.
       const BuildResult r = BuildDatabase(db, {{TFontEntry{"Alpha", "PRI", 0, ' '}}, {TFontEntry{"Beta", "PRI", 0, ' '}}},
                                           MakeInstalled, 2, nullptr, {}, policy);
       EXPECT_EQ(r.numbers, std::vector<std::int32_t>{1});  // Alpha is catalogued
     }},
    {"GenerateFont",
     [](const std::string& dir, const WriteLockPolicy& policy) {
       TDatabase db(dir);
       EXPECT_EQ(GenerateFont(db, TFontEntry{"Beta", "PRI", 1, ' '}, *MakeInstalled(), nullptr, policy), 1);
     }},
    {"StoreFontPatterns",
     [](const std::string& dir, const WriteLockPolicy& policy) {
       TDatabase db(dir);
       const TFontEntry e{"Beta", "PRI", 1, ' '};
       // Computing takes no database and no policy. Only the storing on the next line can meet the
       // other writer.
       const ComputedFont computed = ComputeFontPatterns(e, *MakeInstalled(), nullptr);
       EXPECT_EQ(StoreFontPatterns(db, e, computed, policy), 1);
     }},
    {"CreateNewDatabase",
     [](const std::string& dir, const WriteLockPolicy& policy) {
       TDatabaseHandles h;
       // This entry writes into the subdirectory, so the tests must lock "new/" for it and not the
       // sandbox's own directory.
       h.SetDatabaseDirectory(2, dir + "new/");
       fs::create_directories(dir + "new");
       EXPECT_TRUE(CreateNewDatabase(h, 2, policy));
     }},
};

// A database holding Alpha as font 0.
void Prepare(const test::Sandbox& box) {
  TDatabase db(box.str());
  BuildDatabase(db, {{TFontEntry{"Alpha", "PRI", 0, ' '}}}, MakeInstalled, 1);
  fs::create_directories(box / "new");
}

TEST(WriterLock, EachEntryPointFailsAgainstAnotherWriterWritingNothing) {
  for (const EntryPoint& entry : kEntryPoints) {
    SCOPED_TRACE(entry.name);
    test::Sandbox box;
    Prepare(box);
    // Taken before the other lock, so a file that first appears with that lock would show as a
    // difference. Only new/.lock is taken out again below.
    const auto before = Files(box);
    // The name is a plain char pointer. Wrapping one side in std::string compares the text and not
    // two addresses.
    const std::string target = entry.name == std::string("CreateNewDatabase") ? box.str() + "new/" : box.str();
    const TDatabaseWriteLock other = TDatabaseWriteLock::Acquire(target);
    try {
      // The empty braces give the default policy, under which the call is expected to throw at
      // once rather than wait.
      entry.write(box.str(), {});
      ADD_FAILURE() << "wrote beside another writer";
    } catch (const ZorError& e) {
      EXPECT_NE(std::string(e.what()).find("Another writer is at work on the database " + target),
                std::string::npos)
          << e.what();
    }
    auto after = Files(box);
    after.erase("new/.lock");
    EXPECT_TRUE(after == before);
  }
}

TEST(WriterLock, EachEntryPointWaitsWhenAskedAndThenWritesAsAlone) {
  for (const EntryPoint& entry : kEntryPoints) {
    SCOPED_TRACE(entry.name);
    test::Sandbox alone, waited;
    Prepare(alone);
    Prepare(waited);
    // This run meets no other writer and gives the files that the waiting run must match.
    entry.write(alone.str(), {});

    const std::string target =
        entry.name == std::string("CreateNewDatabase") ? waited.str() + "new/" : waited.str();
    // The optional lets the test give the lock up at a chosen moment with reset(), before the end
    // of the scope.
    std::optional<TDatabaseWriteLock> other(TDatabaseWriteLock::Acquire(target));
    std::mutex m;
    std::condition_variable cv;
    std::string told;
    std::thread writer([&] {
      WriteLockPolicy policy;
      policy.wait = true;
      policy.onWait = [&](const std::string& dir) {
        // The callback comes from the writer's side while the test thread reads the same string,
        // so both hold the mutex.
        std::lock_guard lock(m);
        told = dir;
        cv.notify_all();
      };
      entry.write(waited.str(), policy);
    });
    {
      std::unique_lock lock(m);
      // The predicate also covers a notification sent before this wait began: told is then filled
      // already and the wait returns at once.
      cv.wait(lock, [&] { return !told.empty(); });
    }
    // Released only after the writer has reported that it waits, which proves that it met the
    // lock. It must come before join(), since the writer cannot finish while the lock is held.
    other.reset();
    writer.join();
    EXPECT_EQ(told, target);
    auto a = Files(alone), w = Files(waited);
    a.erase("new/.lock");
    w.erase("new/.lock");
    EXPECT_TRUE(a == w);
  }
}

TEST(WriterLock, AHeldLockMustBeTheDatabases) {
  test::Sandbox box;
  Prepare(box);
  fs::create_directories(box / "other");
  // Locked without a trailing slash and for a directory beside the database's files: holding some
  // lock is not enough, it has to be the one of the database written to.
  const TDatabaseWriteLock wrong = TDatabaseWriteLock::Acquire(box.str() + "other");
  TDatabase db(box.str());
  EXPECT_THROW(GenerateFont(db, TFontEntry{"Beta", "PRI", 1, ' '}, *MakeInstalled(), nullptr, wrong),
               std::invalid_argument);
  // The same mismatch the other way round: the database is the subdirectory and the lock is that
  // of the directory above it.
  EXPECT_THROW(EnsureDatabase(TDatabase(box.str() + "other/"), TDatabaseWriteLock::Acquire(box.str())),
               std::invalid_argument);
  // With its own lock, one lock for several fonts and the database's creation.
  const TDatabaseWriteLock own = LockDatabaseForWriting(box.str() + "fresh/a");
  // The lock was taken for "fresh/a" and the database is opened as "fresh/a/". Both spellings must
  // count as the same directory.
  TDatabase fresh(box.str() + "fresh/a/");
  EnsureDatabase(fresh, own);
  // A database just created is empty, so the fonts get the numbers 0 and 1, both under the one
  // lock still held.
  EXPECT_EQ(GenerateFont(fresh, TFontEntry{"Alpha", "PRI", 1, ' '}, *MakeInstalled(), nullptr, own), 0);
  EXPECT_EQ(GenerateFont(fresh, TFontEntry{"Beta", "PRI", 1, ' '}, *MakeInstalled(), nullptr, own), 1);
}

}  // namespace
}  // namespace zor
