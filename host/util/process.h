// Replacing this process by another program, as DOS's overlay exec does.
#pragma once
#include <string>
#include <vector>

namespace vpc {

// Runs `path` with `args` (argument 0 included) in this process's place.
// Returns only when that failed, with the reason.
std::string replace_process(const std::string& path, const std::vector<std::string>& args);
// The same with the program `words[0]`, looked for in PATH when it has no
// slash, and `words` its arguments.
std::string search_and_replace_process(const std::vector<std::string>& words);

}  // namespace vpc
