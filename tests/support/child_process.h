#pragma once
// A program run as a child process with its output collected, for the tests
// that drive zorbalin-cli from outside.
#include <string>
#include <utility>
#include <vector>

namespace zor::test {

struct ChildOutcome {
  int code = -1;      // exit code, or -1 when the child did not exit normally
  int signal = 0;     // the signal that ended it
  bool hung = false;  // killed at the deadline
  std::string out, err;
};

struct ChildOptions {
  std::string configDir;      // the child's ZORBALIN_CONFIG_DIR
  int deadlineSeconds = 0;    // killed after this long; 0: no deadline
  bool asNobody = false;      // drop root rights in the child (permission cases)
  // The most memory the child may take, in megabytes; 0: no limit. An
  // address-space limit, or for a child built with AddressSanitizer (whose
  // shadow memory needs terabytes of address space) the sanitizer's own
  // limits of resident memory and of one allocation, which end the child
  // instead of failing the allocation.
  int memoryLimitMb = 0;
  std::vector<std::pair<std::string, std::string>> environment;  // further variables
};

// Runs program with args (argv[0] is the program), stdout and stderr
// collected apart.
ChildOutcome RunChild(const std::string& program, const std::vector<std::string>& args,
                      const ChildOptions& options);

// Replaces the calling (child) process by program with args and the
// settings in configDir; exits with 127 when that fails.
[[noreturn]] void ExecChild(const std::string& program, const std::vector<std::string>& args,
                            const std::string& configDir);

}  // namespace zor::test
