// What differs between the systems in what the virtual PC asks of its
// host (see pc/host_system.h): how a path names a root, and where programs
// are looked for and how they are named.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host_system.h"

namespace vpc {

// "/" on POSIX; on Windows a drive's root as well ("C:/").
std::size_t port_root_length(std::string_view path);
// PATH's folders, and on Windows the names a DOS program's starter takes.
ProgramSearch port_program_search();
// The folders of a PATH-like list, split at `separator` (system_host.cpp).
std::vector<std::string> search_folders(std::string_view list, char separator);

}  // namespace vpc
