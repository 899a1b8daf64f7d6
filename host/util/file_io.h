// Reads and writes of a file that say why they failed: the system's
// reason, read at the call that failed (the next call of the C library may
// change errno, an allocation for the message included). A stream that
// fails without a reason (one that failed before) says "the write failed"
// ("the read failed").
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

#include "host/util/problem.h"

namespace vpc {

// The bytes from where `f` stands to its end, `most` at most (a longer
// file is cut there), or why they cannot be read.
Result<std::string> read_rest(std::FILE* f, std::size_t most);

Problem write_bytes(std::FILE* f, const void* bytes, std::size_t n);
// To byte `at` from the start, or to the end.
Problem seek_to(std::FILE* f, long at);
Problem seek_to_end(std::FILE* f);
Problem flush_file(std::FILE* f);
// Standard output flushed: what any write to it met (a full disk, a pipe
// whose reader left), or nothing. A program that answers on standard
// output asks this before it says it did.
Problem flush_standard_output();
// The text to standard output, flushed; what the writes met.
Problem write_standard_output(const std::string& text);
// Closed in any case; what its last writes met.
Problem close_file(std::FILE* f);

}  // namespace vpc
