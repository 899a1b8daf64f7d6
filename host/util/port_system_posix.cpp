#include <cstdlib>
#include <ctime>

#include "host/util/port_system.h"

namespace vpc {

std::size_t port_root_length(std::string_view path) { return !path.empty() && path[0] == '/' ? 1 : 0; }

ProgramSearch port_program_search() {
  ProgramSearch search;
  const char* path = std::getenv("PATH");
  for (std::string_view rest = path ? path : ""; !rest.empty();) {
    const std::size_t colon = rest.find(':');
    search.folders.emplace_back(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
  }
  return search;
}

std::optional<LocalTime> port_local_time() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (!localtime_r(&now, &tm)) return std::nullopt;
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

}  // namespace vpc
