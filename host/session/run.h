// The host side of a program: port options, the machine and its frontend,
// signals, and the run of the program's entry on that machine.
#pragma once

namespace vpc {

struct ProgramInfo {
  const char* name;                 // "intro"
  int (*entry)(int argc, char** argv);  // the DOS program's main, launch arguments only
  void (*on_quit)();                // ends the program after a quit request
  const char* usage;                // the launch arguments, for --help
};

// Takes the port options out of the command line, builds the machine and
// runs the program on it. Returns the process exit status.
int host_main(int argc, char** argv, const ProgramInfo& program);

}  // namespace vpc
