// What differs between the systems in what the virtual PC asks of its
// host (see pc/host_system.h): how a path names a root, where programs
// are looked for and how they are named, and the local time of day.
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

#include "pc/host_system.h"

namespace vpc {

// "/" on POSIX; on Windows a drive's root as well ("C:/").
std::size_t port_root_length(std::string_view path);
// PATH's folders, and on Windows the names a DOS program's starter takes.
ProgramSearch port_program_search();
std::optional<LocalTime> port_local_time();

}  // namespace vpc
