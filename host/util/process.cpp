#include "host/util/process.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vpc {

namespace {

std::array<bool, NSIG> g_ignored_at_start{};

bool settable(int s) { return s != SIGKILL && s != SIGSTOP; }

std::vector<char*> argv_of(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Calls `exec` with the signals as the user's shell gave them to us; when
// it comes back (the start failed), they are ours again. The reason.
template <typename Exec>
std::string exec_as_started(Exec exec) {
  std::fflush(nullptr);
  std::array<struct sigaction, NSIG> ours{};
  std::array<bool, NSIG> changed{};
  for (int s = 1; s < NSIG; ++s) {
    if (!settable(s)) continue;
    struct sigaction start{};
    start.sa_handler = g_ignored_at_start[s] ? SIG_IGN : SIG_DFL;
    sigemptyset(&start.sa_mask);
    changed[s] = ::sigaction(s, &start, &ours[s]) == 0;  // the C library's own signals refuse
  }
  sigset_t none, mask;
  sigemptyset(&none);
  ::pthread_sigmask(SIG_SETMASK, &none, &mask);

  exec();
  const int error = errno;

  ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  for (int s = 1; s < NSIG; ++s) {
    if (changed[s]) ::sigaction(s, &ours[s], nullptr);
  }
  return std::strerror(error);
}

}  // namespace

void note_start_signals() {
  for (int s = 1; s < NSIG; ++s) {
    struct sigaction old{};
    g_ignored_at_start[s] = settable(s) && ::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
  }
}

std::string replace_process(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv = argv_of(args);
  return exec_as_started([&] { ::execv(path.c_str(), argv.data()); });
}

std::string search_and_replace_process(const std::vector<std::string>& words) {
  if (words.empty()) return "no command";
  std::vector<char*> argv = argv_of(words);
  return exec_as_started([&] { ::execvp(argv[0], argv.data()); });
}

}  // namespace vpc
