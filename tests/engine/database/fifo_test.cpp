// A FIFO (or other file that is no regular file) where a database file
// belongs is refused at once: nothing waits for a writer that never comes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/text_table.h"
#include "engine/core/errors.h"
#include "engine/database/catalogue_search.h"
#include "engine/database/database.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Runs the checks on a thread of their own. Should a call block on the FIFO
// after all, the test opens both ends of it again and again until the call
// returns, and fails: a guard against a hang, not a measure of speed.
void RunWithoutHanging(const fs::path& fifo, const std::function<void()>& checks) {
  // The packaged task carries an exception from the worker over to the future. The future has to
  // be taken before the task is moved into the thread.
  std::packaged_task<void()> task(checks);
  std::future<void> done = task.get_future();
  std::thread worker(std::move(task));
  if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "blocked on the FIFO " << fifo;
    // The checks make many calls and each may block in turn, so the ends are opened until the task
    // is done.
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      // The read end comes first: a non-blocking open for writing fails on a FIFO that has no
      // reader. Opening both ends releases a call waiting in open, and closing them gives a
      // waiting reader its end of file.
      const int r = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (w >= 0) ::close(w);
      if (r >= 0) ::close(r);
    }
  }
  // Join before get, because get rethrows what the checks threw, and destroying a thread that is
  // still joinable ends the program.
  worker.join();
  done.get();
}

// The layout of a record is not under test here, so the engine's own encoder may build it.
std::string Record(const std::string& name) {
  const FontRecord r = EncodeFontRecord({name, "PRI", 1, ' '});
  return std::string(r.begin(), r.end());
}

class FifoInDatabaseTest : public ::testing::Test {
 protected:
  // Starts from a complete database, with two fonts, a sorted catalogue and a pattern file for
  // each character. A test then swaps one file for a FIFO, so what it sees comes from that file.
  void SetUp() override {
    box_.writeFile("FONTLIST.IDX", Record("Alpha") + Record("Beta"));
    ASSERT_TRUE(db_.RebuildSortedCatalogue());
    for (int ch = 0; ch < kCharCount; ++ch) box_.writeFile("DTA/c" + std::to_string(ch), std::string(256, '\0'));
  }
  fs::path MakeFifo(const std::string& rel) {
    // mkfifo fails if the name is already taken, so the regular file from SetUp has to go first.
    fs::remove(box_ / rel);
    EXPECT_EQ(::mkfifo((box_ / rel).c_str(), 0644), 0);
    return box_ / rel;
  }
  static void ExpectNamesFifo(const std::string& message, const std::string& rel) {
    EXPECT_NE(message.find(rel + " is a FIFO"), std::string::npos) << message;
  }
  test::Sandbox box_;
  TDatabase db_{box_.str()};
};

TEST_F(FifoInDatabaseTest, CatalogueFifoReadsAsNoCatalogueAndIsRefused) {
  const fs::path fifo = MakeFifo("FONTLIST.IDX");
  RunWithoutHanging(fifo, [&] {
    // Plain reads treat the FIFO like a missing catalogue and give empty answers. RequireCatalogue
    // and AppendFontEntries below throw instead and name the file.
    EXPECT_EQ(db_.FontCount(), 0);
    EXPECT_EQ(db_.ReadFontEntry(0), EmptyFontEntry());
    EXPECT_EQ(db_.FindFontEntry({"Alpha", "PRI", 1, ' '}, false), -1);
    EXPECT_TRUE(db_.ReadFontEntries().empty());
    try {
      RequireCatalogue(db_);
      ADD_FAILURE() << "a FIFO taken for the catalogue";
    } catch (const ZorError& e) {
      ExpectNamesFifo(e.what(), "FONTLIST.IDX");
    }
    try {
      db_.AppendFontEntries({{"Gamma", "PRI", 2, ' '}});
      ADD_FAILURE() << "appended to a FIFO";
    } catch (const ZorError& e) {
      ExpectNamesFifo(e.what(), "FONTLIST.IDX");
    }
    EXPECT_FALSE(db_.RebuildSortedCatalogue());
    EXPECT_EQ(TSortedCatalogue::Load(db_).count(), 0);
    EXPECT_EQ(SearchCatalogue(db_, "ALPHA", -1), -1);
    TDatabaseHandles h;
    h.SetDatabaseDirectory(1, box_.str());
    EXPECT_FALSE(h.OpenDatabase(1));
    EXPECT_EQ(h.ReadDatabaseEntry(1, 0), EmptyFontEntry());
    EXPECT_TRUE(h.CreateDatabase(1));  // the FIFO stays; FileExists holds
  });
  // None of the calls, the refused append and CreateDatabase included, may have replaced the FIFO.
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(FifoInDatabaseTest, SortedCatalogueFifoIsStaleAndReplacedByARepair) {
  const fs::path fifo = MakeFifo("FONTLIST.ALL");
  RunWithoutHanging(fifo, [&] {
    EXPECT_EQ(db_.ReadSortedEntry(0), EmptyFontEntry());
    EXPECT_FALSE(db_.FindSortedEntry({"Alpha", "PRI", 0, ' '}).has_value());
    // -1 sets a sorted file that cannot be used apart from one with 0 records.
    EXPECT_EQ(db_.SortedRecordCount(), -1);
    const SortedCatalogueCheck check = CheckSortedCatalogue(db_);
    EXPECT_EQ(check.state, SortedCatalogueState::Stale);
    ExpectNamesFifo(check.why, "FONTLIST.ALL");
    // With the sorted file unusable, the rows come from FONTLIST.IDX in its own order, so entry 1
    // is Beta. The search below still finds it there.
    const TSortedCatalogue rows = TSortedCatalogue::Load(db_);
    EXPECT_EQ(rows.source(), TSortedCatalogue::Source::Catalogue);
    EXPECT_EQ(rows.entry(1).Name, "Beta");
    EXPECT_EQ(SearchCatalogue(db_, "BETA", -1), 1);
    EXPECT_TRUE(RepairSortedCatalogue(db_));
  });
  // Unlike the main catalogue, the sorted one can be made again from FONTLIST.IDX, so the repair
  // may put a regular file in the FIFO's place.
  EXPECT_TRUE(fs::is_regular_file(fifo));
  EXPECT_EQ(CheckSortedCatalogue(db_).state, SortedCatalogueState::InStep);
}

TEST_F(FifoInDatabaseTest, PatternFileFifoIsRefusedByReadersAndWriters) {
  const int ch = CharIndex('e');
  const fs::path fifo = MakeFifo("DTA/c" + std::to_string(ch));
  RunWithoutHanging(fifo, [&] {
    // Opening a reader does not throw. It gives one with no records, so ReadPattern has nothing to
    // return.
    EXPECT_EQ(db_.OpenPatternFile(ch).recordCount(), 0u);
    EXPECT_FALSE(db_.ReadPattern(0, ch).has_value());
    EXPECT_EQ(PatternFileReader(fifo.string(), PatternForm::Counts).recordCount(), 0u);
    const PatternFileReport report = CheckPatternFile(db_, ch);
    EXPECT_EQ(report.state, PatternFileState::NotRegular);
    ExpectNamesFifo(PatternFileMessage(report), "DTA/c" + std::to_string(ch));
    // Character 0 still has its regular file. One refused file in the list is enough to throw.
    EXPECT_THROW(RequireUsablePatternFiles(db_, {0, ch}), ZorError);

    PatternRecord record{};
    EXPECT_FALSE(db_.WritePatternRecord(record, 1, 'e', PatternForm::Counts));
    TPatternRecordWriter writer(db_, PatternForm::Counts);
    std::array<PatternRecord, kCharCount> records{};
    // Write returns the index of the character whose file failed, here the one for 'e', and
    // LastError names that file.
    EXPECT_EQ(writer.Write(records, 1), ch);
    ExpectNamesFifo(writer.LastError(), "DTA/c" + std::to_string(ch));
  });
  // Neither writer may have replaced the FIFO with a regular file.
  EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
}  // namespace zor
