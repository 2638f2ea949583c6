// Two build-database processes started together on one database, over and
// over: the second fails clearly (or, with --wait, waits for the first),
// and afterwards every catalogued font carries its own patterns and sample
// picture, the ones a database built from its fonts alone holds.
//
// The suite runs a few trials; ZORBALIN_RACE_TRIALS=N runs N of each kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/database/database.h"
#include "engine/core/char_index.h"
#include "robustness/robust_support.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

int RaceTrials(int fallback) {
  const char* n = std::getenv("ZORBALIN_RACE_TRIALS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : fallback;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What identifies a font's data in a database: its 62 records and its picture.
using Identity = std::tuple<std::string, std::string, char>;
std::map<Identity, std::string> FontData(const std::string& dir) {
  TDatabase db(dir);
  std::vector<std::string> files;
  for (int ch = 0; ch < kCharCount; ++ch) files.push_back(Read(db.PatternFileName(IndexChar(ch), PatternForm::Counts)));
  std::map<Identity, std::string> data;
  const std::vector<TFontEntry> entries = db.ReadFontEntries();
  for (std::size_t n = 0; n < entries.size(); ++n) {
    std::string bytes;
    for (const std::string& f : files) bytes += f.substr(std::min(f.size(), n * kPatternRecordSize), kPatternRecordSize);
    bytes += Read(db.PictureFileName(entries[n]));
    data[{entries[n].Name, entries[n].Code, entries[n].Style}] = bytes;
  }
  return data;
}

class WriterRace : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = box_.str() + "config";
    fs::create_directories(config_);
    const std::string fonts = "/usr/share/fonts/truetype/dejavu/";
    lists_[0] = box_.str() + "a.txt";
    lists_[1] = box_.str() + "b.txt";
    std::ofstream(lists_[0]) << fonts << "DejaVuSans.ttf\n" << fonts << "DejaVuSans-Bold.ttf\n";
    std::ofstream(lists_[1]) << fonts << "DejaVuSerif.ttf\n" << fonts << "DejaVuSansMono.ttf\n";
    // Each list built alone: the data every font must carry.
    for (int i = 0; i < 2; ++i) {
      const std::string dir = box_.str() + "alone" + std::to_string(i) + "/";
      ASSERT_EQ(robust::RunCli(Build(dir, i, false), {config_}).code, 0);
      for (const auto& [id, bytes] : FontData(dir)) alone_[id] = bytes;
    }
    ASSERT_EQ(alone_.size(), 4u);
  }

  std::vector<std::string> Build(const std::string& dir, int list, bool wait) const {
    std::vector<std::string> args{"build-database", dir, "--files-from", lists_[list], "--jobs", "2"};
    if (wait) args.push_back("--wait");
    return args;
  }

  // Runs the trials; returns how many of them had the two writers overlap
  // (the second failed or waited).
  int Race(bool wait, int trials) {
    int overlapped = 0;
    for (int trial = 0; trial < trials; ++trial) {
      SCOPED_TRACE("trial " + std::to_string(trial) + (wait ? " with --wait" : ""));
      const std::string dir = box_.str() + "race" + std::to_string(trial) + "/";
      robust::Outcome outcomes[2];
      std::thread second([&] { outcomes[1] = robust::RunCli(Build(dir, 1, wait), {config_}); });
      outcomes[0] = robust::RunCli(Build(dir, 0, wait), {config_});
      second.join();

      int succeeded = 0;
      bool met = false;
      for (const robust::Outcome& o : outcomes) {
        EXPECT_FALSE(o.hung);
        if (o.code == 0) {
          ++succeeded;
          met = met || o.err.find("waiting for another writer of " + dir) != std::string::npos;
        } else {
          EXPECT_FALSE(wait) << o.err;
          EXPECT_EQ(o.code, 1) << o.err;
          EXPECT_NE(o.err.find("Another writer is at work on the database " + dir), std::string::npos) << o.err;
          met = true;
        }
      }
      EXPECT_GE(succeeded, 1);
      if (met) ++overlapped;

      for (const auto& p : robust::CheckDatabaseConsistency(dir)) ADD_FAILURE() << p;
      const auto data = FontData(dir);
      // Each list a build succeeded with is catalogued whole.
      EXPECT_EQ(data.size(), wait || succeeded == 2 ? 4u : 2u);
      for (const auto& [id, bytes] : data) {
        const auto it = alone_.find(id);
        if (it == alone_.end()) {
          ADD_FAILURE() << "a font of neither list: " << std::get<0>(id);
          continue;
        }
        EXPECT_TRUE(bytes == it->second) << std::get<0>(id) << " " << std::get<2>(id)
                                         << " does not carry its own patterns and picture";
      }
      fs::remove_all(dir);
    }
    std::printf("writer races%s: %d trials, %d overlapped\n", wait ? " (--wait)" : "", trials, overlapped);
    return overlapped;
  }

  test::Sandbox box_;
  std::string config_;
  std::string lists_[2];
  std::map<Identity, std::string> alone_;
};

TEST_F(WriterRace, TheSecondWriterFailsClearly) { Race(false, RaceTrials(4)); }

TEST_F(WriterRace, WithWaitTheSecondWriterWaitsAndBothComplete) { Race(true, RaceTrials(4)); }

}  // namespace
}  // namespace zor
