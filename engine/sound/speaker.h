// The PC speaker: a tone on timer channel 2, gated by port 61h.
#pragma once
#include <cstdint>

void speaker_tone(std::uint16_t hz);
void speaker_off();
