#include "flow/common/random.h"

namespace {
// The C standard's own example generator, seed 1.
std::uint32_t state = 1;
}  // namespace

std::int16_t qz_rand() {
  state = state * 1103515245u + 12345u;
  return static_cast<std::int16_t>((state / 65536) % 32768);
}

void qz_rand_reset() { state = 1; }
