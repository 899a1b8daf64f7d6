/*
 * POSIX answers for paths and programs: the only root is "/", and an unset PATH gives no folders.
 */
#include <cstdlib>

#include "host/util/port_system.h"

namespace vpc {

std::size_t port_root_length(std::string_view path) { return !path.empty() && path[0] == '/' ? 1 : 0; }

ProgramSearch port_program_search() {
  ProgramSearch search;
  const char* path = std::getenv("PATH");
  search.folders = search_folders(path ? path : "", ':');
  return search;
}

}  // namespace vpc
