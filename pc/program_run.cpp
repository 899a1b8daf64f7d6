#include "pc/program_run.h"

#include "pc/machine.h"

namespace vpc {

ProgramRun::ProgramRun(Machine& machine, Host* host) : machine_(machine) {
  machine_.attach_host(host);
  Machine::set_current(&machine_);
}

ProgramRun::~ProgramRun() {
  if (Machine::current() == &machine_) Machine::set_current(nullptr);
  machine_.attach_host(nullptr);
}

int ProgramRun::run(const std::function<int()>& entry, const std::function<void()>& on_quit) {
  // The program's first frame is due a frame after it starts, not after
  // whatever the host did to get here.
  machine_.start_wall_clock();
  try {
    return entry();
  } catch (const QuitRequest&) {
    if (on_quit) on_quit();
    return 0;
  }
}

}  // namespace vpc
