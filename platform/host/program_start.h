// How a program that intro hands over to starts on this host: in place of
// this process, as DOS's overlay start replaces the running program. A
// chain command (--chain) starts instead, with the program's path put in;
// a DOS program, which this host cannot run, is said and the run fails.
#pragma once
#include <string>
#include <vector>

namespace vpc {

// Takes over DOS's program start for the rest of the run.
void start_programs_natively(std::string chain_command);

// An MZ executable without a Windows (PE) header where the MZ header's
// field at 3Ch points.
bool is_dos_executable(const std::string& path);

}  // namespace vpc
