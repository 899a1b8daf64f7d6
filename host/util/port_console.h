// The console a program's messages go to, as the host has it. On Windows
// the programs are console programs: at a command prompt they write into
// it in order and their exit status is the prompt's %errorlevel%. Started
// from Explorer, Windows makes a console for them alone; a program with a
// window of its own lets that one go (no second window beside the game's),
// and an error that ends its run is then shown in a message box. Elsewhere
// these do nothing.
#pragma once
#include <optional>
#include <string>

#include "host/util/problem.h"

namespace vpc {

// At the start: why this host cannot run the programs (a Windows older
// than they need), or nothing. `windowed`: the program opens a window of
// its own, so a console made for it alone is let go.
Problem prepare_console(bool windowed);
// At the end, with the exit status: where the console was let go, a run
// that failed shows what it said in a message box titled `program`.
void console_finished(const char* program, int status);
// A message line (UTF-8) to standard error, with its newline: on a
// Windows console as UTF-16, which shows it whole in any code page (the
// console takes the bytes of a UTF-8 code page only on newer Windows);
// anywhere else the bytes as they stand.
void write_message_line(const std::string& line);

}  // namespace vpc
