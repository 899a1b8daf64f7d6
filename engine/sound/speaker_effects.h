// The PC-speaker effect player that the clock tick steps.
#pragma once
#include <cstdint>

extern std::uint16_t effect_active;
void effect_step();
