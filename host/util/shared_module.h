// Modules the programs open beside themselves when a face that needs heavy
// libraries is asked for (the recorder with FFmpeg's, the window and sound
// device with SDL's, PulseAudio's and Xlib's): a run that needs none of
// them never loads them. A module stays open for the process's life.
#pragma once
#include <string>

#include "host/util/problem.h"

namespace vpc {

// The address of `entry` in the module `file` in the program's own folder
// (the build's, or lib/games/tolvane where it is installed), or why it
// cannot be had.
Result<void*> module_entry(const std::string& file, const char* entry);

}  // namespace vpc
