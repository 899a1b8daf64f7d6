// The command that starts in place of the game or the demo (--chain):
// split into words as a shell would split them, without a shell. The
// words {program}, {dir} and {args} become the program's absolute path,
// the data folder and the launch arguments, one word each whatever they
// hold, so a file name can never become a second word or a command.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/util/problem.h"

namespace vpc {

// The words of `command`: blanks separate them; '...' keeps everything,
// "..." keeps all but \" and \\, a backslash outside quotes keeps the
// next character. An unclosed quote or no word at all is a failure.
Result<std::vector<std::string>> split_command(const std::string& command);

// The words with {program}, {dir} and {args} put in.
std::vector<std::string> expand_command(const std::vector<std::string>& words, const std::string& program,
                                        const std::string& dir, const std::vector<std::string>& args);

}  // namespace vpc
