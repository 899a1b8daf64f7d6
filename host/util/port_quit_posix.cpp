#include <csignal>

#include "host/util/port_quit.h"
#include "pc/machine.h"

namespace vpc {

namespace {

Machine* volatile g_signalled_machine = nullptr;
volatile std::sig_atomic_t g_early_signal = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void on_signal(int) {
  g_early_signal = 1;
  if (Machine* m = g_signalled_machine) m->request_quit();
}

}  // namespace

void catch_quit_requests() {
  struct sigaction sa{};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  for (int s : kEndingSignals) {
    struct sigaction old{};
    sigaction(s, nullptr, &old);
    if (s == SIGHUP && old.sa_handler == SIG_IGN) continue;  // started under nohup: stay so
    sigaction(s, &sa, nullptr);
  }
  // A reader gone from a pipe is a failed write, seen where it happens; so
  // is a file grown past the size limit (EFBIG), which the outputs cut
  // back to their last whole unit and name, where the signal would end the
  // run without a word.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void send_quit_requests_to(Machine& machine) {
  g_signalled_machine = &machine;
  if (g_early_signal) machine.request_quit();
}

void release_quit_requests() {
  g_signalled_machine = nullptr;
  for (int s : kEndingSignals) std::signal(s, SIG_DFL);
}

}  // namespace vpc
