// A file the run reads whole before it starts (a key script, the
// configuration file, a caption table): only a plain file, and only up to
// a size no such file needs to pass, so a folder, a pipe that waits for
// ever or a device that never ends (/dev/zero) is one line, not a hang
// or all of memory.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "host/util/problem.h"

namespace vpc {

constexpr std::size_t kMaxReadBytes = 1 << 20;

// The file's bytes, `most` at most (a whole number of MiB); or why not, in
// words that follow the path ("it is a folder, not a file", "it is longer
// than 1 MiB", the system's reason).
Result<std::string> read_bounded_file(const std::string& path, std::size_t most = kMaxReadBytes);

// The text without the byte order mark an editor may put before UTF-8.
std::string_view without_byte_order_mark(std::string_view text);

}  // namespace vpc
