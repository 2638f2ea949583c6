// Crash safety: build-database, generate and the settings writes are killed
// with SIGKILL at random moments. Afterwards the database holds only whole
// catalogue records, every catalogued font has its 62 pattern records (the
// ones an uninterrupted run writes), the sorted catalogue matches, and a new
// run completes the work; a settings file is the old or the new one.
//
// The suite runs a few trials of each; ZORBALIN_KILL_TRIALS=N runs N
// (bench/kill_trials.sh runs hundreds). ZORBALIN_KILL_SEED repeats a run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/ini_file.h"
#include "engine/database/database.h"
#include "engine/core/char_index.h"
#include "robustness/robust_support.h"
#include "support/sandbox.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

int TrialCount(int fallback) {
  const char* n = std::getenv("ZORBALIN_KILL_TRIALS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : fallback;
}

std::mt19937 Random() {
  const char* s = std::getenv("ZORBALIN_KILL_SEED");
  const unsigned seed = s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : std::random_device{}();
  std::printf("kill trials: ZORBALIN_KILL_SEED=%u\n", seed);
  return std::mt19937(seed);
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts the command and kills it after `delay`; true when it was still
// running then (a real interruption), false when it had already ended.
bool RunAndKill(const std::vector<std::string>& args, const std::string& config,
                std::chrono::microseconds delay) {
  const pid_t pid = robust::StartCli(args, config);
  std::this_thread::sleep_for(delay);
  int status = 0;
  const bool running = ::waitpid(pid, &status, WNOHANG) == 0;
  if (running) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  return running;
}

struct Totals {
  int trials = 0, interrupted = 0, inconsistent = 0;
};

// The database after a kill, against the one an uninterrupted run made: its
// catalogue is a whole-record prefix of the complete one, each catalogued
// font's records are the complete run's, the sorted catalogue matches.
std::vector<std::string> CompareWithComplete(const std::string& dir, const std::string& complete, bool afterKill) {
  std::vector<std::string> problems = robust::CheckDatabaseConsistency(dir, afterKill);
  const std::string idx = Read(dir + "FONTLIST.IDX");
  const std::string full = Read(complete + "FONTLIST.IDX");
  if (full.compare(0, idx.size(), idx) != 0) problems.push_back("the catalogue is no prefix of the complete one");
  const std::size_t bytes = idx.size() / kFontRecordSize * kPatternRecordSize;
  for (int ch = 0; ch < kCharCount; ++ch) {
    const std::string name = "DTA/c" + std::to_string(ch);
    if (Read(dir + name).substr(0, bytes) != Read(complete + name).substr(0, bytes))
      problems.push_back(name + ": the records of catalogued fonts differ from an uninterrupted run");
  }
  return problems;
}

class KillTrials : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = box_.str() + "config";
    fs::create_directories(config_);
    list_ = box_.str() + "fonts.txt";
    // Enough fonts that the build's writing, not the program's start,
    // takes most of a run, so most kills land in the middle of it.
    std::ofstream list(list_);
    for (const char* f : {"DejaVuSans", "DejaVuSans-Bold", "DejaVuSerif", "DejaVuSerif-Bold", "DejaVuSansMono",
                          "DejaVuSansMono-Bold"})
      list << "/usr/share/fonts/truetype/dejavu/" << f << ".ttf\n";
    for (const char* family : {"NimbusRoman", "NimbusSans", "NimbusMonoPS"})
      for (const char* style : {"Regular", "Bold", "Italic", "BoldItalic"})
        list << "/usr/share/fonts/opentype/urw-base35/" << family << "-" << style << ".otf\n";
  }

  // The complete run into `dir`, and how long a run takes (to spread the
  // kills over): the quickest of three runs after a first that warms the
  // caches. A cold first run takes several times as long as the trials'
  // runs, and on a shared machine one run may be slow: kills spread over
  // such a time would often land after a trial's run had finished.
  std::chrono::microseconds Complete(const std::function<std::vector<std::string>(const std::string& dir)>& command,
                                     const std::string& dir) {
    robust::RunOptions o;
    o.configDir = config_;
    const std::string scratch = box_.str() + "scratch/";
    EXPECT_EQ(robust::RunCli(command(scratch), o).code, 0);
    fs::remove_all(scratch);
    auto quickest = std::chrono::microseconds::max();
    for (int run = 0; run < 3; ++run) {
      const std::string into = run == 0 ? dir : scratch;
      const auto start = std::chrono::steady_clock::now();
      const robust::Outcome done = robust::RunCli(command(into), o);
      EXPECT_EQ(done.code, 0) << done.err;
      quickest = std::min(quickest, std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - start));
      fs::remove_all(scratch);
    }
    return quickest;
  }

  // Kill trials of a command whose arguments name the database as `dir`.
  Totals Trials(const std::function<std::vector<std::string>(const std::string& dir)>& command, int count) {
    const std::string complete = box_.str() + "complete/";
    const auto duration = Complete(command, complete);
    std::mt19937 random = Random();
    std::uniform_int_distribution<long long> when(0, duration.count());
    Totals t;
    for (int trial = 0; trial < count; ++trial) {
      const std::string dir = box_.str() + "trial" + std::to_string(trial) + "/";
      // Some trials start from a database the complete run's first font is in.
      const bool resumed = trial % 3 == 2;
      if (resumed) {
        EXPECT_EQ(robust::RunCli(command(dir), {config_}).code, 0);
        fs::resize_file(dir + "FONTLIST.IDX", kFontRecordSize);
        TDatabase(dir).RebuildSortedCatalogue();
      }
      ++t.trials;
      if (RunAndKill(command(dir), config_, std::chrono::microseconds(when(random)))) ++t.interrupted;
      auto problems = fs::exists(dir + "FONTLIST.IDX") ? CompareWithComplete(dir, complete, true) : std::vector<std::string>{};
      // A new run completes the work.
      const robust::Outcome again = robust::RunCli(command(dir), {config_});
      if (again.code != 0) problems.push_back("the run after the kill failed: " + again.err);
      if (Read(dir + "FONTLIST.IDX") != Read(complete + "FONTLIST.IDX"))
        problems.push_back("the run after the kill did not complete the catalogue");
      for (const auto& p : CompareWithComplete(dir, complete, false)) problems.push_back("after the new run: " + p);
      if (!problems.empty()) ++t.inconsistent;
      for (const auto& p : problems) ADD_FAILURE() << "trial " << trial << ": " << p;
      fs::remove_all(dir);
    }
    std::printf("kill trials: %d, interrupted %d (%d %%), inconsistent %d\n", t.trials, t.interrupted,
                t.trials ? 100 * t.interrupted / t.trials : 0, t.inconsistent);
    return t;
  }

  test::Sandbox box_;
  std::string config_, list_;
};

TEST_F(KillTrials, BuildDatabase) {
  const Totals t = Trials([&](const std::string& dir) {
    return std::vector<std::string>{"build-database", dir, "--files-from", list_, "--jobs", "2"};
  }, TrialCount(4));
  EXPECT_EQ(t.inconsistent, 0);
}

TEST_F(KillTrials, Generate) {
  const Totals t = Trials([&](const std::string& dir) {
    return std::vector<std::string>{"generate", "--data", dir, "DejaVu Sans", "DejaVu Sans <bol>", "DejaVu Serif"};
  }, TrialCount(3));
  EXPECT_EQ(t.inconsistent, 0);
}

// A child process rewrites one setting over and over, each time with a
// value of another digit; killed at any moment it leaves the file exactly as
// one of its writes made it, with every other setting in place.
TEST_F(KillTrials, SettingsWrites) {
  const fs::path ini = box_.path() / "settings" / "zorbalin.ini";
  fs::create_directories(ini.parent_path());
  std::ofstream(ini) << "; kept\n[Other]\nx=1\n[Zorbalin]\nDataDir=/data/\nNumHitsPerChar=10\ntip=1\n";
  auto value = [](int digit) { return std::string(3000, char('0' + digit)); };
  std::vector<std::string> states;  // the file after a write of each digit
  for (int d = 0; d < 10; ++d) {
    auto model = IniFile::Load(ini);
    ASSERT_TRUE(model && model->Set("Zorbalin", "ScanPath", value(d)));
    states.push_back(model->Serialize());
  }
  const std::string original = Read(ini);
  std::mt19937 random = Random();
  std::uniform_int_distribution<int> when(0, 20000);
  Totals t;
  for (int trial = 0; trial < TrialCount(6); ++trial) {
    std::ofstream(ini, std::ios::trunc) << original;
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (int i = 0;; ++i) WriteIniValue(ini, "Zorbalin", "ScanPath", value(i % 10));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(when(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ++t.trials;
    ++t.interrupted;
    const std::string now = Read(ini);
    bool known = now == original;
    for (const auto& s : states) known = known || now == s;
    if (!known) {
      ++t.inconsistent;
      ADD_FAILURE() << "trial " << trial << ": the settings file is neither the old nor a new one:\n"
                    << now.substr(0, 200);
    }
    // A temporary file left by the kill is never read as the settings.
    EXPECT_EQ(ReadIniValue(ini, "Zorbalin", "DataDir"), std::optional<std::string>("/data/"));
  }
  std::printf("kill trials: %d, interrupted %d (%d %%), inconsistent %d\n", t.trials, t.interrupted,
              t.trials ? 100 * t.interrupted / t.trials : 0, t.inconsistent);
  EXPECT_EQ(t.inconsistent, 0);
}

}  // namespace
}  // namespace zor
