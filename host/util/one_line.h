// A line for the user, whatever it echoes: a value from the command line,
// a file or a path may hold a new line, a tab, a terminal's escape or bytes
// that are no text, which would break the message into two, hide part of
// it or garble it. Those show escaped (\n, \t, \r, else \xNN for each
// byte); UTF-8 text stands as it is.
#pragma once
#include <string>
#include <string_view>

namespace vpc {

std::string one_line(std::string_view text);

}  // namespace vpc
