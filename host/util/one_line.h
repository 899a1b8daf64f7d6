// A line for the user, whatever it echoes: a value from the command line,
// a file or a path may hold a newline, a tab or a terminal's escape, which
// would break the message into two or hide part of it. Those show escaped
// (\n, \t, \r, \xNN); every other byte stands as it is.
#pragma once
#include <string>
#include <string_view>

namespace vpc {

std::string one_line(std::string_view text);

}  // namespace vpc
