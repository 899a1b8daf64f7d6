// Running a program on a machine, the one way every runner does it (the
// session, tests, benchmarks, fuzz targets, tools): while a ProgramRun
// lives, its machine is the one the engine's calls go to and reports to
// the host given; run() starts the program's time and runs its entry, and
// a quit request that reaches the main flow ends the program through its
// shutdown. Its end leaves the machine neither current nor attached, so a
// second program can run on a fresh machine in the same process.
#pragma once
#include <functional>

namespace vpc {

class Host;
class Machine;

class ProgramRun {
 public:
  // `host`: nothing runs the machine on its own.
  explicit ProgramRun(Machine& machine, Host* host = nullptr);
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // The entry's status, or 0 when a quit ended the program (after
  // `on_quit`, its shutdown, ran). Other exceptions pass through.
  int run(const std::function<int()>& entry, const std::function<void()>& on_quit = {});

  Machine& machine() const { return machine_; }

 private:
  Machine& machine_;
};

}  // namespace vpc
