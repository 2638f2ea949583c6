/*
 * Forks a program, collects its two output streams in strings while watching an optional deadline,
 * then reaps it and reports how it ended. The child redirects its streams, sets variables, limits
 * its memory and drops root before it calls execv, so the program starts with all of this in
 * place. Failures on the way show as exit codes: 125 for the memory limit, 126 for the rights, 127
 * for execv. The parent reads before it waits, because a child blocked on a full pipe would never
 * exit.
 */
#include "support/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

namespace zor::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Called in the child before it runs the program.
void LimitMemory(int megabytes) {
  if (megabytes <= 0) return;
  if (kAddressSanitizer) {
    const char* old = std::getenv("ASAN_OPTIONS");
    std::string options = old ? old : "";
    const std::string mb = std::to_string(megabytes);
    // Options already set are kept and the limits appended after a colon: "detect_leaks=0" with 64
    // becomes "detect_leaks=0:hard_rss_limit_mb=64:max_allocation_size_mb=64".
    options += (options.empty() ? "" : ":") + std::string("hard_rss_limit_mb=") + mb +
               ":max_allocation_size_mb=" + mb;
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    return;
  }
  // The cast comes before the shift, since 2048 << 20 would overflow an int.
  const rlimit limit{rlim_t(megabytes) << 20, rlim_t(megabytes) << 20};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(125);
}

}  // namespace

void ExecChild(const std::string& program, const std::vector<std::string>& args, const std::string& configDir) {
  ::setenv("ZORBALIN_CONFIG_DIR", configDir.c_str(), 1);
  // The pointers borrow the strings' storage, and execv needs the null pointer at the end to find
  // the end of the list.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

ChildOutcome RunChild(const std::string& program, const std::vector<std::string>& args,
                      const ChildOptions& options) {
  int outPipe[2], errPipe[2];
  if (::pipe(outPipe) != 0) return {};
  if (::pipe(errPipe) != 0) {
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    return {};
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
    LimitMemory(options.memoryLimitMb);
    // The group goes first: once setuid has given up root, setgid would be refused.
    if (options.asNobody && ::geteuid() == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(126);
    }
    ExecChild(program, args, options.configDir);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  ChildOutcome o;
  const bool timed = options.deadlineSeconds > 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.deadlineSeconds);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    int wait = -1;
    if (timed) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        ::kill(pid, SIGKILL);
        o.hung = true;
        break;
      }
      // With 2500 ms left poll waits at most 1000, then the loop looks at the deadline again.
      // Without a deadline the wait stays -1, which blocks until something happens.
      wait = static_cast<int>(std::min<long long>(left.count(), 1000));
    }
    if (::poll(fds, 2, wait) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < 2; ++k) {
      // A hangup counts as readable, because the read that returns 0 is what closes the pipe and
      // lowers the count.
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP))) continue;
      char buf[65536];
      const ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
      if (n <= 0) {
        ::close(fds[k].fd);
        // poll ignores negative descriptors, so a finished pipe no longer wakes the loop.
        fds[k].fd = -1;
        --open;
      } else {
        (k == 0 ? o.out : o.err).append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  // Leaving the loop by break, at the deadline or on a poll error, can leave pipes open.
  for (auto& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) o.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
  return o;
}

}  // namespace zor::test
