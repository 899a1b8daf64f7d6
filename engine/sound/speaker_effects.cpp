#include "engine/sound/speaker_effects.h"

std::uint16_t effect_active = 0;

void effect_step() {}
