// Writes to an output file that say why they failed: the system's reason,
// read at the call that failed (the next call of the C library may change
// errno, an allocation for the message included). A stream that fails
// without a reason (one that failed before) says "the write failed".
#pragma once
#include <cstddef>
#include <cstdio>

#include "host/util/problem.h"

namespace vpc {

Problem write_bytes(std::FILE* f, const void* bytes, std::size_t n);
// To byte `at` from the start, or to the end.
Problem seek_to(std::FILE* f, long at);
Problem seek_to_end(std::FILE* f);
Problem flush_file(std::FILE* f);
// Closed in any case; what its last writes met.
Problem close_file(std::FILE* f);

}  // namespace vpc
