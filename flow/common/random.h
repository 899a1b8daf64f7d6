// The runtime's pseudo-random numbers as the ending uses them: 0 to 32767,
// never seeded, so every run and every platform gets the same sequence.
#pragma once
#include <cstdint>

std::int16_t qz_rand();
void qz_rand_reset();  // back to the sequence's start, as at load
