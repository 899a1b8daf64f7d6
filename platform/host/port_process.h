// How a program hands over to the one it starts (DOS's overlay start). On
// POSIX the DOS layer's execv gives the process to it. Windows has no such
// call: the program is started as a child, waited for, and its exit status
// becomes this process's own.
#pragma once

namespace vpc {

void install_program_starter();

}  // namespace vpc
