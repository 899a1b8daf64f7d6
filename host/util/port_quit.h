// The host's ways of asking a run to end from outside: signals on POSIX
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT), the console's Ctrl-C, Ctrl-Break and
// close on Windows. Each ends the run the way the program ends itself,
// through its shutdown; one that comes before the machine exists is kept
// for it.
#pragma once

namespace vpc {

class Machine;

void catch_quit_requests();
// The machine that takes them from now on (a request already there goes
// to it at once).
void send_quit_requests_to(Machine& machine);
// After the run's outputs are whole: a later request ends the process as
// the host ends it.
void release_quit_requests();

}  // namespace vpc
