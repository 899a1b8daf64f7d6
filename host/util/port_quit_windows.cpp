#include <windows.h>

#include <atomic>

#include "host/util/port_quit.h"
#include "pc/machine.h"

namespace vpc {

namespace {

std::atomic<Machine*> g_machine{nullptr};
std::atomic<bool> g_early{false};
// Set once the run's outputs are whole. Windows ends the process when the
// handler of a console close returns (or after 5 s), so that handler waits
// for it.
HANDLE g_run_ended = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  g_early = true;
  if (Machine* m = g_machine.load()) m->request_quit();
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && g_run_ended) {
    WaitForSingleObject(g_run_ended, 4500);
  }
  return TRUE;
}

}  // namespace

void catch_quit_requests() {
  if (!g_run_ended) g_run_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void send_quit_requests_to(Machine& machine) {
  g_machine = &machine;
  if (g_early) machine.request_quit();
}

void release_quit_requests() {
  g_machine = nullptr;
  SetConsoleCtrlHandler(on_console_event, FALSE);
  if (g_run_ended) SetEvent(g_run_ended);
}

}  // namespace vpc
