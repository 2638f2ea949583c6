#pragma once
// Helpers of the robustness tests: zorbalin-cli run as a child process with
// a deadline, a small synthetic database, and snapshots of directory trees.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace zor::robust {

using Outcome = test::ChildOutcome;

struct RunOptions {
  std::string configDir;
  int deadlineSeconds = 120;  // a guard against hangs, not a speed target
  bool asNobody = false;      // drop root rights in the child (permission cases)
};

Outcome RunCli(const std::vector<std::string>& args, const RunOptions& options);
// Starts the tool without waiting; its output goes to /dev/null.
pid_t StartCli(const std::vector<std::string>& args, const std::string& configDir);

// Every regular file below dir, by path relative to dir, with its bytes;
// directories appear with the text "<dir>".
std::map<std::string, std::string> Snapshot(const std::string& dir);

// A database of `fonts` fonts in dir: the catalogue, its sorted copy and the
// 62 counts-form pattern files, one record a font. Font f has name
// "Font<f>", code "PRI" and picture number f + 1.
void WriteSyntheticDatabase(const std::string& dir, int fonts);
// A page with an "H" at (9, 10) and an "o" at (31, 20), written as a BMP.
void WriteTestPage(const std::string& path);
// The marks naming the page's two characters.
std::vector<std::string> TestPageMarks();

// The installed font file the build tests draw (from fonts-dejavu-core).
std::string TestFontFile();

// Checks of a database, each a message when it fails: whole catalogue
// records that decode, no font twice, all 62 pattern files holding a record
// for every catalogued font, and the sorted catalogue holding the same
// records in SortKey order. The two catalogue files cannot change in one
// step: with sortedMayLag, a sorted catalogue that holds fewer records (in
// order, each of them catalogued) passes too, as a kill between the two
// writes leaves it; its readers sort the catalogue themselves then, and the
// next write brings it in step.
std::vector<std::string> CheckDatabaseConsistency(const std::string& dir, bool sortedMayLag = false);

}  // namespace zor::robust
