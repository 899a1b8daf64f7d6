#include "host/util/port_console.h"

namespace vpc {

std::optional<std::string> prepare_console(bool) { return std::nullopt; }
void console_finished(const char*, int) {}

}  // namespace vpc
