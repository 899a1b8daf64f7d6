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

}  // namespace

void note_start_signals() {
  for (int s = 1; s < NSIG; ++s) {
    struct sigaction old{};
    g_ignored_at_start[s] = settable(s) && ::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
  }
}

std::string replace_process(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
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

  ::execv(path.c_str(), argv.data());
  const int error = errno;

  ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  for (int s = 1; s < NSIG; ++s) {
    if (changed[s]) ::sigaction(s, &ours[s], nullptr);
  }
  return std::strerror(error);
}

}  // namespace vpc
