// Replacing this process by another program, as DOS's overlay exec does.
#pragma once
#include <string>
#include <vector>

namespace vpc {

// Notes which signals this process was started with ignored (by the
// user's shell: nohup, a background job). Called first thing, before any
// disposition is changed.
void note_start_signals();

// Runs `path` with `args` (argument 0 included) in this process's place,
// as the user's shell would have started it: every signal at its default
// disposition but those ignored at our start, none blocked, and no
// descriptor of ours (they are all opened close-on-exec). Returns only
// when that failed, with the reason, and this process as it was.
std::string replace_process(const std::string& path, const std::vector<std::string>& args);
// The same with the program `words[0]`, looked for in PATH when it has no
// slash, and `words` its arguments.
std::string search_and_replace_process(const std::vector<std::string>& words);

}  // namespace vpc
