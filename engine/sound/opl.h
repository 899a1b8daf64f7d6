// The OPL2 FM chip of an AdLib-compatible card.
#pragma once
#include <cstdint>

// Detects the chip at `port` by its timers; 1 when it answers.
std::uint16_t opl_init(std::uint16_t port);
