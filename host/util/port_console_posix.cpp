/*
 * Message lines go to standard error unconverted; preparing and finishing a console have no work
 * here.
 */
#include "host/util/port_console.h"

#include <cstdio>

namespace vpc {

Problem prepare_console(bool) { return std::nullopt; }
void console_finished(const char*, int) {}

void write_message_line(const std::string& line) {
  std::fputs(line.c_str(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace vpc
