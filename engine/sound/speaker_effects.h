// Short sound effects on the PC speaker: 20 tones with gaps, stepped by
// the 256 Hz clock tick.
#pragma once
#include <array>
#include <cstdint>

#include "engine/video/image.h"

// 20 tone values, a multiplier (Hz per value), tone and gap lengths in ms.
using EffectRecord = std::array<std::uint8_t, 23>;

extern std::uint8_t effects_enabled;
extern std::uint16_t effect_active;
extern std::uint16_t effect_countdown;
extern std::uint16_t effect_index;
extern std::uint16_t effect_tone_on;
extern std::uint32_t effect_on_ticks;
extern std::uint32_t effect_off_ticks;
extern const EffectRecord* effect_data;
extern EffectRecord effect_record;

// No effect playing or loaded, as the program's load leaves it.
void effects_load_state();
std::uint16_t effect_start(const EffectRecord* record);
void effect_step();
// False (and effect_record untouched) when the file cannot be read whole.
bool effect_read(const char* name);
std::uint16_t effect_play_file(const char* name);
BlockPtr load_whole_file(const char* name);
